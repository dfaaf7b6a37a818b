#include "charts/engine/series_types.h"

#include <algorithm>
#include <span>
#include <type_traits>

#include "charts/canvas/panel.h"
#include "charts/canvas/utilities.h"
#include "charts/engine/chart.h"
#include "charts/engine/series-types/bitmap_target_p.h"
#include "charts/engine/value_list_owner_p.h"
#include "platform/graphics/bitmap.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TFastLineSeries, TChartSeries)
    .Bool("AutoRepaint", &TFastLineSeries::GetAutoRepaint, &TFastLineSeries::SetAutoRepaint).Default(true)
    .Bool("DrawAllPoints", &TFastLineSeries::GetDrawAllPoints, &TFastLineSeries::SetDrawAllPoints).Default(true)
    .Enum("DrawAllPointsStyle", &TFastLineSeries::GetDrawAllPointsStyle, &TFastLineSeries::SetDrawAllPointsStyle)
        .Default(daFirst)
    .Bool("IgnoreNulls", &TFastLineSeries::GetIgnoreNulls, &TFastLineSeries::SetIgnoreNulls).Default(true)
    .Bool("InvertedStairs", &TFastLineSeries::GetInvertedStairs, &TFastLineSeries::SetInvertedStairs).Default(false)
    .Obj("LinePen", &TFastLineSeries::LinePen, &TFastLineSeries::SetPen)
    .Bool("Stairs", &TFastLineSeries::GetStairs, &TFastLineSeries::SetStairs).Default(false)
    .Enum("TreatNulls", &TFastLineSeries::GetTreatNulls, &TFastLineSeries::SetTreatNulls).Default(tnIgnore)
QMX_END_CLASS()
// clang-format on

TFastLineSeries::TFastLineSeries(TComponent* owner) : TChartSeries(owner), penColor_(Pen().GetColor()) {
    KeepEdgePoints = true;
    SinglePointAllowed = false;
}

TFastLineSeries::~TFastLineSeries() = default;

namespace {

// Whether the series base declares an Assign of its own yet; the one it
// inherits refuses every source, so until then the base part is not copied
// here.
constexpr bool kSeriesBaseAssigns =
    std::is_same_v<decltype(&TChartSeries::Assign), void (TChartSeries::*)(const TPersistent&)>;

}  // namespace

void TFastLineSeries::Assign(const TPersistent& source) {
    if (const auto* s = dynamic_cast<const TFastLineSeries*>(&source)) {
        autoRepaint_ = s->autoRepaint_;
        drawAllPoints_ = s->drawAllPoints_;
        ignoreNulls_ = s->ignoreNulls_;
        invertedStairs_ = s->invertedStairs_;
        stairs_ = s->stairs_;
        treatNulls_ = s->treatNulls_;
    }
    if constexpr (kSeriesBaseAssigns) TChartSeries::Assign(source);
}

void TFastLineSeries::SetDrawAllPointsStyle(TDrawAllPointsStyle v) {
    if (drawAllPointsStyle_ == v) return;
    drawAllPointsStyle_ = v;
    Repaint();
}

void TFastLineSeries::SetTreatNulls(TTreatNullsStyle v) {
    if (treatNulls_ == v) return;
    treatNulls_ = v;
    Repaint();
}

void TFastLineSeries::SetPen(const TChartPen* v) {
    TChartSeries::SetPen(v);
    SetSeriesColor(Pen().GetColor());
}

void TFastLineSeries::SetSeriesColor(TColor color) {
    TChartSeries::SetSeriesColor(color);
    penColor_ = color;
    Pen().SetColor(color);
}

void TFastLineSeries::StyleChanged() {
    // LinePen.Color set on its own carries SeriesColor along; other pen
    // settings leave it (and its being a default) alone.
    if (Pen().GetColor() != penColor_) {
        penColor_ = Pen().GetColor();
        TChartSeries::SetSeriesColor(penColor_);
    }
    TChartSeries::StyleChanged();
}

// ---- margins ------------------------------------------------------------------------------
int TFastLineSeries::PenMargin() const {
    const int w = Pen().GetWidth();
    return w - (w - 2) / 2;
}

void TFastLineSeries::GetHorizMargins(int& left, int& right) {
    TChartSeries::GetHorizMargins(left, right);
    left += PenMargin();
    right += PenMargin();
}

void TFastLineSeries::GetVertMargins(int& top, int& bottom) {
    TChartSeries::GetVertMargins(top, bottom);
    top += PenMargin();
    bottom += PenMargin();
}

// ---- drawing ------------------------------------------------------------------------------
TPoint TFastLineSeries::PointPosition(int index) const {
    const TChartAxis* h = HorizAxisRef();
    const TChartAxis* v = VertAxisRef();
    return {h ? h->HorizPixelOf(XValues().Values()[static_cast<size_t>(index)]) : 0,
            v ? v->VertPixelOf(YValues().Values()[static_cast<size_t>(index)]) : 0};
}

void TFastLineSeries::PreparePen() {
    TCanvas3D& canvas = ParentChart()->ChartCanvas();
    const TColor color = Pen().GetColor();
    canvas.SelectPenWithColor(Pen(), color == clDefault ? GetSeriesColor() : color);
    canvas.Brush().SetStyle(bsClear);
    canvas.SetBackMode(kBackModeTransparent);
}

void TFastLineSeries::Track(int x, int y) {
    TPoint p{x, y};
    if (in3D_) p = ParentChart()->ChartCanvas().ProjectToScreen(x, y, DepthMiddle());
    if (!touchedAny_) {
        touched_ = {p.X, p.Y, p.X, p.Y};
        touchedAny_ = true;
        return;
    }
    touched_.Left = std::min(touched_.Left, p.X);
    touched_.Top = std::min(touched_.Top, p.Y);
    touched_.Right = std::max(touched_.Right, p.X);
    touched_.Bottom = std::max(touched_.Bottom, p.Y);
}

void TFastLineSeries::MovePen(int x, int y) {
    if (merging_) {
        MergeMove(x, y);
        return;
    }
    TCanvas3D& canvas = ParentChart()->ChartCanvas();
    if (in3D_) canvas.MoveToXYZ(x, y, DepthMiddle());
    else canvas.MoveTo(x, y);
    if (tracking_) Track(x, y);
}

void TFastLineSeries::LineToPen(int x, int y) {
    if (merging_) {
        MergeLine(x, y);
        return;
    }
    TCanvas3D& canvas = ParentChart()->ChartCanvas();
    if (in3D_) canvas.LineToXYZ(x, y, DepthMiddle());
    else canvas.LineTo(x, y);
    if (tracking_) Track(x, y);
}

void TFastLineSeries::StepTo(int index, int& x, int& y) {
    bool draw;
    if (IsNullPoint(index)) {
        draw = treatNulls_ == tnIgnore;
        if (treatNulls_ == tnSkip) {
            x = LastX;
            y = LastY;
        }
    } else {
        draw = !(treatNulls_ == tnDontPaint && index > 0 && IsNullPoint(index - 1));
    }
    if (!draw) {
        MovePen(x, y);
        return;
    }
    if (stairs_) {
        if (invertedStairs_) LineToPen(LastX, y);
        else LineToPen(x, LastY);
    }
    LineToPen(x, y);
}

void TFastLineSeries::DrawPoint(int index) {
    const TPoint p = PointPosition(index);
    int x = p.X, y = p.Y;
    if (x == LastX) {
        if (drawAllPoints_) {
            if (y == LastY) return;
        } else {
            if (drawAllPointsStyle_ == daMinMax) {
                ColumnMinY = std::min(ColumnMinY, y);
                ColumnMaxY = std::max(ColumnMaxY, y);
            }
            return;
        }
    } else if (!drawAllPoints_ && drawAllPointsStyle_ == daMinMax) {
        // The finished column as one vertical extent; a column of one
        // pixel has none (the pen is already there).
        if (ColumnMinY != ColumnMaxY) {
            MovePen(LastX, ColumnMaxY);
            int cx = LastX, cy = ColumnMinY;
            StepTo(index, cx, cy);
            LastX = cx;
            LastY = cy;
        }
        StepTo(index, x, y);
        LastX = x;
        LastY = y;
        ColumnMinY = ColumnMaxY = y;
        return;
    }
    StepTo(index, x, y);
    LastX = x;
    LastY = y;
}

void TFastLineSeries::DrawVisiblePoints() {
    ISeriesParentChart* chart = ParentChart();
    const int first = FirstVisibleIndex, last = LastVisibleIndex;
    // Nothing visible: no point -1 to start from.
    if (!chart || first < 0 || last < first || last >= PointCount()) return;
    in3D_ = chart->GetView3D();
    PreparePen();
    const TPoint origin = PointPosition(first > 0 ? first - 1 : first);
    LastX = origin.X;
    LastY = origin.Y;
    if (!drawAllPoints_) ColumnMinY = ColumnMaxY = LastY;
    const int start = first > 0 ? first : first + 1;
    // The merge starts with the pen's first move and ends with the pass;
    // it never outlives it.
    struct TMergeEnd {
        TFastLineSeries& Series;
        ~TMergeEnd() {
            Series.merging_ = false;
            Series.column_.Open = false;
        }
    } mergeEnd{*this};
    merging_ = drawAllPoints_ && CanMergeColumns(first, last);
    MovePen(LastX, LastY);
    if (!drawAllPoints_ && ColumnsAreRuns()) {
        DrawColumns(start, last);
    } else if (merging_ && !stairs_ && ColumnsAreRuns()) {
        DrawMergedColumns(start, last);
    } else {
        for (int i = start; i <= last; ++i) DrawPoint(i);
    }
    if (merging_) FlushColumn();
    // The last column is finished by the end of the points, not by a next
    // column: its extent would be lost.
    if (!drawAllPoints_ && drawAllPointsStyle_ == daMinMax && ColumnMinY != ColumnMaxY) {
        MovePen(LastX, ColumnMaxY);
        int cx = LastX, cy = ColumnMinY;
        StepTo(last, cx, cy);
        LastX = cx;
        LastY = cy;
        ColumnMinY = ColumnMaxY = LastY;
    }
}

// With X values known non-decreasing on a linear horizontal axis the pixel
// column can only grow (or, inverted, only shrink) from point to point: the
// points of a column are one run of indexes, found by a search instead of a
// conversion per point. On a linear vertical axis the rows of a run's
// smallest and largest value are its extreme rows (the conversion is
// monotonic), so a run's extent needs two conversions. The drawing is the
// same as DrawPoint for every point.
namespace {

// The smallest and largest of ys (not empty); false when one is NaN. Four
// independent lanes, so the loop runs at the speed of the loads.
bool RunExtremes(std::span<const double> ys, double& low, double& high) {
    double lo[4], hi[4];
    bool nan[4] = {false, false, false, false};
    for (int k = 0; k < 4; ++k) lo[k] = hi[k] = ys[0];
    const size_t n = ys.size();
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
        for (size_t k = 0; k < 4; ++k) {
            const double y = ys[i + k];
            lo[k] = y < lo[k] ? y : lo[k];
            hi[k] = y > hi[k] ? y : hi[k];
            nan[k] |= y != y;
        }
    for (; i < n; ++i) {
        const double y = ys[i];
        lo[0] = y < lo[0] ? y : lo[0];
        hi[0] = y > hi[0] ? y : hi[0];
        nan[0] |= y != y;
    }
    low = std::min({lo[0], lo[1], lo[2], lo[3]});
    high = std::max({hi[0], hi[1], hi[2], hi[3]});
    return !(nan[0] || nan[1] || nan[2] || nan[3] || low != low);
}

}  // namespace

bool TFastLineSeries::ColumnsAreRuns() const {
    const TChartAxis* h = HorizAxisRef();
    const TChartAxis* v = VertAxisRef();
    return h && v && !h->GetLogarithmic() && !v->GetLogarithmic() && !h->IsDepth && !v->IsDepth &&
        XValues().KnownNonDecreasing();
}

// The last index of the run: try the hint (the next run is likely as long
// as the last), gallop up, then halve between the last index known in the
// run and the first known beyond it.
int TFastLineSeries::ColumnRunEnd(int a, int last, int c, int& hint) const {
    const TChartAxis& h = *HorizAxisRef();
    const std::span<const double> xs = XValues().Values();
    auto column = [&](int i) { return h.HorizPixelOf(xs[static_cast<size_t>(i)]); };
    int lo = a, hi = last + 1;
    const int guess = std::min(a + hint, last);
    if (guess > a) {
        if (column(guess) == c) lo = guess;
        else hi = guess;
    }
    if (hi == last + 1) {
        int step = 1;
        while (lo + step <= last && column(lo + step) == c) {
            lo += step;
            step *= 2;
        }
        hi = std::min(lo + step, last + 1);
    }
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (column(mid) == c) lo = mid;
        else hi = mid;
    }
    hint = lo - a;
    return lo;
}

void TFastLineSeries::DrawColumns(int start, int last) {
    const TChartAxis& h = *HorizAxisRef();
    const TChartAxis& v = *VertAxisRef();
    const std::span<const double> xs = XValues().Values();
    const std::span<const double> ys = YValues().Values();
    const bool minMax = drawAllPointsStyle_ == daMinMax;
    int hint = 0;
    int a = start;
    while (a <= last) {
        const int c = h.HorizPixelOf(xs[static_cast<size_t>(a)]);
        const int b = ColumnRunEnd(a, last, c, hint);
        int rest = a;
        if (c != LastX) {
            DrawPoint(a);
            rest = a + 1;
            // A skipped null point leaves the pen in the old column: the
            // run's other points then each start a column of their own.
            if (LastX != c) {
                for (int i = rest; i <= b; ++i) DrawPoint(i);
                a = b + 1;
                continue;
            }
        }
        if (minMax && rest <= b) {
            double low, high;
            if (RunExtremes(ys.subspan(static_cast<size_t>(rest), static_cast<size_t>(b - rest + 1)), low, high)) {
                const int p = v.VertPixelOf(low), q = v.VertPixelOf(high);
                ColumnMinY = std::min({ColumnMinY, p, q});
                ColumnMaxY = std::max({ColumnMaxY, p, q});
            } else {
                for (int i = rest; i <= b; ++i) DrawPoint(i);
            }
        }
        a = b + 1;
    }
}

// ---- the column merge ---------------------------------------------------------------------
// The pieces between two pixel columns are kept as they are (their ends are
// the last point of one column and the first of the next), so only the
// vertical pieces within a column are merged (TPixelColumn). Any path from
// the first row to the last that covers the same rows leaves the same
// pixels; ColumnPath gives one of at most three pieces.
namespace {

// A path within one pixel column from row first to row last over the rows
// low..high that covers what every such path covers: all of low..high but
// the extreme the last point is at, which only a path that left it and
// came back (lastLeft) covers. Writes the rows after first; returns their
// count.
int ColumnPath(int first, int low, int high, int last, bool lastLeft, int rows[3]) {
    int n = 0;
    auto put = [&](int y) {
        if ((n ? rows[n - 1] : first) != y) rows[n++] = y;
    };
    if (low == high) return 0;
    if (last == high) {
        if (lastLeft) put(high);
        put(low);
        put(high);
    } else if (last == low) {
        if (lastLeft) put(low);
        put(high);
        put(low);
    } else {
        put(low);
        put(high);
        put(last);
    }
    return n;
}

}  // namespace

void TPixelColumn::Add(int y) {
    if (y == Last) return;
    // The row left is no longer the path's end: covered now.
    if (Last == Low) LowLeft = true;
    if (Last == High) HighLeft = true;
    if (y < Low) {
        Low = y;
        LowLeft = false;
    } else if (y > High) {
        High = y;
        HighLeft = false;
    }
    Last = y;
}

int TPixelColumn::Path(int rows[3]) const {
    const bool lastLeft = Last == High ? HighLeft : Last == Low ? LowLeft : true;
    return ColumnPath(First, Low, High, Last, lastLeft, rows);
}

void TFastLineSeries::MergeMove(int x, int y) {
    FlushColumn();
    ParentChart()->ChartCanvas().MoveTo(x, y);
    column_.Start(x, y);
}

void TFastLineSeries::MergeLine(int x, int y) {
    if (column_.Open && x == column_.X) {
        column_.Add(y);
        return;
    }
    FlushColumn();
    ParentChart()->ChartCanvas().LineTo(x, y);
    column_.Start(x, y);
}

void TFastLineSeries::FlushColumn() {
    if (!column_.Open) return;
    column_.Open = false;
    int rows[3];
    const int n = column_.Path(rows);
    TCanvas3D& canvas = ParentChart()->ChartCanvas();
    for (int k = 0; k < n; ++k) canvas.LineTo(column_.X, rows[k]);
}

bool TFastLineSeries::CanMergeColumns(int first, int last) const {
    if (in3D_) return false;
    // Fewer points than pixel columns gain nothing.
    const TChartAxis* h = HorizAxisRef();
    if (!h || !VertAxisRef() || last - first < std::max(h->PixelSize, 1)) return false;
    const TChartPen& pen = Pen();
    if (!pen.GetVisible() || pen.GetSmallDots() || pen.GetStyle() != psSolid || pen.GetWidth() > 1 ||
        pen.GetMode() != pmCopy)
        return false;
    return LeftOutPiecesLeaveThePicture(*ParentChart());
}

// Each run of points in one pixel column (ColumnsAreRuns) joins the open
// column by its extremes instead of point by point: their rows are those
// of the run's smallest and largest values. Where the last point is at an
// extreme row, the points before the run of points ending there tell
// whether that row was left. Null points that move the pen (tnSkip,
// tnDontPaint) and NaN values go point by point.
void TFastLineSeries::DrawMergedColumns(int start, int last) {
    const TChartAxis& h = *HorizAxisRef();
    const TChartAxis& v = *VertAxisRef();
    const std::span<const double> xs = XValues().Values();
    const std::span<const double> ys = YValues().Values();
    auto row = [&](int i) { return v.VertPixelOf(ys[static_cast<size_t>(i)]); };
    auto extremeRows = [&](int from, int to, int& low, int& high) {
        double a, b;
        if (!RunExtremes(ys.subspan(static_cast<size_t>(from), static_cast<size_t>(to - from + 1)), a, b)) return false;
        const int p = v.VertPixelOf(a), q = v.VertPixelOf(b);
        low = std::min(p, q);
        high = std::max(p, q);
        return true;
    };
    const bool nullsMove = HasColorList() && treatNulls_ != tnIgnore;
    auto anyNull = [&](int from, int to) {
        for (int i = std::max(from, 0); i <= to; ++i)
            if (IsNullPoint(i)) return true;
        return false;
    };
    int hint = 0;
    int a = start;
    while (a <= last) {
        const int c = h.HorizPixelOf(xs[static_cast<size_t>(a)]);
        const int b = ColumnRunEnd(a, last, c, hint);
        const int next = b + 1;
        // A null point before the run may keep its first point from being joined.
        if (nullsMove && anyNull(a - 1, b)) {
            for (int i = a; i <= b; ++i) DrawPoint(i);
            a = next;
            continue;
        }
        int rest = a;
        if (c != LastX) {
            DrawPoint(a);
            rest = a + 1;
        }
        int low = 0, high = 0;
        if (rest > b) {
            a = next;
            continue;
        }
        if (!column_.Open || column_.X != c || !extremeRows(rest, b, low, high)) {
            for (int i = rest; i <= b; ++i) DrawPoint(i);
            a = next;
            continue;
        }
        const int first = row(rest), end = row(b);
        bool lastLeft = true;
        if (low != high && (end == low || end == high)) {
            int t = b;
            while (t > rest && row(t - 1) == end) --t;
            int l2 = 0, h2 = 0;
            lastLeft = t > rest && extremeRows(rest, t - 1, l2, h2) && (end == low ? l2 == low : h2 == high);
        }
        int rows[3];
        const int n = ColumnPath(first, low, high, end, lastLeft, rows);
        column_.Add(first);
        for (int k = 0; k < n; ++k) column_.Add(rows[k]);
        LastX = c;
        LastY = end;
        a = next;
    }
}

// ---- a point drawn at once ----------------------------------------------------------------
void TFastLineSeries::NotifyValueAdded(int index) {
    if (autoRepaint_) {
        TChartSeries::NotifyValueAdded(index);
        return;
    }
    // Only the repaint is replaced: the event and the dependants follow as
    // for any added point.
    if (OnAfterAdd) OnAfterAdd(*this, index);
    NotifyDependents(TDependentsNotify::PointAdded, index);
    if (GetActive()) DrawAddedPoint(index);
}

void TFastLineSeries::DrawFromPrevious(int index) {
    in3D_ = ParentChart()->GetView3D();
    PreparePen();
    const TPoint p = PointPosition(index > 0 ? index - 1 : 0);
    LastX = p.X;
    LastY = p.Y;
    MovePen(LastX, LastY);
    DrawPoint(index);
}

void TFastLineSeries::DrawAddedPoint(int index) {
    ISeriesParentChart* chart = ParentChart();
    if (!chart || !chart->GetRepaintEnabled()) return;
    TCustomPlotPanel* panel = chart->ChartPanel();
    if (!panel) {
        // A chart without a window: its canvas is all there is.
        DrawFromPrevious(index);
        return;
    }
    // The segment goes into the off-screen image of the last pass, so a
    // repaint from that image keeps it; the image must still show the chart
    // as the window has it, at the window's size.
    auto* canvas = dynamic_cast<TPlotCanvas3D*>(&chart->ChartCanvas());
    TBitmap* image = canvas ? canvas->BufferBitmap() : nullptr;
    TCanvas& window = panel->WindowCanvas();
    const TRect bounds = panel->GetPanelRect();
    if (!image || canvas->ImageDirty() || !canvas->GetBufferedDisplay() || panel->PrintingActive ||
        canvas->ReferenceCanvas() != &window || canvas->Bounds.Width() != bounds.Width() ||
        canvas->Bounds.Height() != bounds.Height() || image->GetWidth() != bounds.Width() ||
        image->GetHeight() != bounds.Height()) {
        chart->Invalidate();
        return;
    }
    const TRect plot = chart->GetPlotRect();
    {
        canvas->AttachCanvas(&image->Canvas());
        struct TBack {
            TPlotCanvas3D& Canvas;
            TCanvas& Window;
            bool& Tracking;
            bool Clipped;
            ~TBack() {
                if (Clipped) Canvas.RemoveClip();
                Tracking = false;
                Canvas.AttachCanvas(&Window);
            }
        } back{*canvas, window, tracking_, false};
        touchedAny_ = false;
        tracking_ = true;
        // The pass clips the series to the chart rectangle; so does a point
        // beyond the axes' range until the next pass rescales them.
        if (!chart->GetView3D()) {
            canvas->ClipToRect(plot);
            back.Clipped = true;
        }
        DrawFromPrevious(index);
    }
    // The rectangle the pen touched, widened by the pen; copied from the
    // image onto the window, which shows it at once.
    const int grow = std::max(1, Pen().GetWidth()) + 1;
    TRect dirty{touched_.Left - grow, touched_.Top - grow, touched_.Right + grow + 1, touched_.Bottom + grow + 1};
    if (!chart->GetView3D()) {
        dirty.Left = std::max(dirty.Left, plot.Left);
        dirty.Top = std::max(dirty.Top, plot.Top);
        dirty.Right = std::min(dirty.Right, plot.Right + 1);
        dirty.Bottom = std::min(dirty.Bottom, plot.Bottom + 1);
    }
    dirty.Left = std::max(dirty.Left, 0);
    dirty.Top = std::max(dirty.Top, 0);
    dirty.Right = std::min(dirty.Right, image->GetWidth());
    dirty.Bottom = std::min(dirty.Bottom, image->GetHeight());
    if (!touchedAny_ || dirty.IsEmpty()) return;
    window.BitBlt(canvas->Bounds.Left + dirty.Left, canvas->Bounds.Top + dirty.Top, dirty.Width(), dirty.Height(),
                  image->Canvas(), dirty.Left, dirty.Top, SRCCOPY);
}

// ---- marks --------------------------------------------------------------------------------
void TFastLineSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) {
    Marks().ApplyCalloutOffset(position);
    TChartSeries::DrawPointMark(index, text, position);
}

// ---- legend -------------------------------------------------------------------------------
void TFastLineSeries::DrawLegendSymbol(int, const TRect& r) {
    if (!ParentChart()) return;
    TCanvas3D& canvas = ParentChart()->ChartCanvas();
    const int y = (r.Top + r.Bottom) / 2;
    canvas.MoveTo(r.Left, y);
    canvas.LineTo(r.Right, y);
}

void TFastLineSeries::PrepareLegendCanvas(int, TColor&, TBrushStyle&) {
    if (ParentChart()) PreparePen();
}

// ---- mouse --------------------------------------------------------------------------------
int TFastLineSeries::PointIndexAt(int x, int y) {
    if (FirstVisibleIndex < 0 || LastVisibleIndex < 0) return -1;
    if (ParentChart()) ParentChart()->ChartCanvas().UnprojectXY(x, y, DepthMiddle());
    const TPoint click{x, y};
    const int last = std::min(LastVisibleIndex, PointCount() - 1);
    TPoint q{};
    for (int i = FirstVisibleIndex; i <= last; ++i) {
        const TPoint p{ScreenXOfPoint(i), ScreenYOfPoint(i)};
        if (p == click) return i;
        if (i > FirstVisibleIndex) {
            if (IsPointOnLineXY(click, q.X, q.Y, p.X, p.Y)) return i - 1;
            if (stairs_ && (IsPointOnLineXY(click, p.X, p.Y, p.X, q.Y) || IsPointOnLineXY(click, p.X, q.Y, q.X, q.Y)))
                return i - 1;
        }
        q = p;
    }
    return -1;
}

// ---- gallery ------------------------------------------------------------------------------
void TFastLineSeries::AddGallerySubTypes(const TGallerySubTypeCallback& add) {
    TChartSeries::AddGallerySubTypes(add);
    add("Marks");
    add("Dotted");
    add("Stairs");
}

void TFastLineSeries::ApplyGallerySubType(int index) {
    TChartSeries::ApplyGallerySubType(index);
    switch (index) {
        case 1: Marks().SetVisible(true); break;
        case 2: Pen().SetSmallDots(true); break;
        case 3: SetStairs(true); break;
        default: break;
    }
}

}  // namespace qmx
