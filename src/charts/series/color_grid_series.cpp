/*
 * Turns a grid of valued nodes into a coloured map and leads mouse positions back to points.
 * DrawVisiblePoints drives a drawing: it cuts the axes' visible range down to grid indices, gets
 * the screen rectangle from RangeRect, fills it through DrawBitmap or DrawCells, then lays the
 * grid lines and the frame over it. Columns and rows count from 1, and a negative node index means
 * a missing node. For irregular grids the extent methods also record whether the steps are
 * uniform; PointIndexAt reads that record, which a drawing resets. The node bitmap outlives the
 * drawing and is reused while its stored key still matches.
 */
#include "charts/series/surface_series.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "charts/canvas/effects.h"
#include "charts/engine/chart.h"
#include "charts/engine/series.h"
#include "platform/graphics/bitmap.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TColorGridSeries, TCustom3DGridSeries)
    .Bool("CenteredPoints", &TColorGridSeries::GetCenteredPoints, &TColorGridSeries::SetCenteredPoints)
        .Default(false)
    .Enum("DrawPlane3D", &TColorGridSeries::GetDrawPlane3D, &TColorGridSeries::SetDrawPlane3D).Default(cpZ)
    .Int("DrawPosition", &TColorGridSeries::GetDrawPosition, &TColorGridSeries::SetDrawPosition).Default(0)
    .Obj("Frame", &TColorGridSeries::Frame, &TColorGridSeries::SetFrame)
    .Obj("Pen", &TChartSeries::Pen, &TChartSeries::SetPen)
    .Bool("SmoothBitmap", &TColorGridSeries::GetSmoothBitmap, &TColorGridSeries::SetSmoothBitmap).Default(false)
    .Int("Transparency", &TColorGridSeries::GetTransparency, &TColorGridSeries::SetTransparency).Default(0)
    .Int("XGridEvery", &TColorGridSeries::GetXGridEvery, &TColorGridSeries::SetXGridEvery).Default(1)
    .Int("ZGridEvery", &TColorGridSeries::GetZGridEvery, &TColorGridSeries::SetZGridEvery).Default(1)
QMX_END_CLASS()
// clang-format on

namespace {

// Null without a parent chart or when the parent is of another type. DrawVisiblePoints tests for
// that once; the drawing helpers it calls use the result unchecked.
TCustomAxisPanel* PanelOf(const TChartSeries& s) { return dynamic_cast<TCustomAxisPanel*>(s.ParentChart()); }

// Missing nodes and clNone leave this colour, the bitmap's transparent one.
constexpr TColor kHole = clWhite;

}  // namespace

TColorGridSeries::TColorGridSeries(TComponent* owner) : TCustom3DGridSeries(owner) {
    // The pen reports its changes through this callback, so editing the frame pen reaches the
    // series without going through SetFrame.
    frame_ = std::make_unique<TChartHiddenPen>([this](TObject&) { StyleChanged(); });
    if (TMarksCallout* callout = Marks().GetCallout()) callout->SetLength(0);
}

TColorGridSeries::~TColorGridSeries() = default;

void TColorGridSeries::Assign(const TPersistent& source) {
    // A source of another class skips this block and still reaches the inherited Assign. The
    // fields are written directly, past the setters and their repaints.
    if (const auto* s = dynamic_cast<const TColorGridSeries*>(&source); s && s != this) {
        centeredPoints_ = s->centeredPoints_;
        smoothBitmap_ = s->smoothBitmap_;
        frame_->Assign(*s->frame_);
        drawPlane3D_ = s->drawPlane3D_;
        drawPosition_ = s->drawPosition_;
        transparency_ = s->transparency_;
    }
    TCustom3DGridSeries::Assign(source);
}

// ---- settings ------------------------------------------------------------------------------
void TColorGridSeries::SetCenteredPoints(bool v) {
    centeredPoints_ = v;
    Repaint();
}

void TColorGridSeries::SetDrawPlane3D(TCanvasPlane v) {
    if (v == drawPlane3D_) return;
    drawPlane3D_ = v;
    Repaint();
}

void TColorGridSeries::SetDrawPosition(int v) {
    drawPosition_ = v;
    Repaint();
}

void TColorGridSeries::SetSmoothBitmap(bool v) {
    smoothBitmap_ = v;
    Repaint();
}

// A line every 0 or fewer columns would never advance.
void TColorGridSeries::SetXGridEvery(int v) {
    xGridEvery_ = std::max(1, v);
    Repaint();
}

void TColorGridSeries::SetZGridEvery(int v) {
    // DrawGridLines divides the row count by this, so a zero must not get through.
    zGridEvery_ = std::max(1, v);
    Repaint();
}

void TColorGridSeries::SetFrame(const TChartPen* v) {
    // The series keeps its own pen object and only reads from v; null changes nothing.
    if (v) frame_->Assign(*v);
}

// At 0 DrawVisiblePoints skips blending altogether.
void TColorGridSeries::SetTransparency(int v) { SetIntegerField(transparency_, std::clamp(v, 0, 100)); }

// ---- cells and extents ---------------------------------------------------------------------
double TColorGridSeries::CellStart(double value) const { return centeredPoints_ ? value - 0.5 : value; }

double TColorGridSeries::CellEnd(double value) const {
    // ExtentEnd has already added the last step of a uniform irregular grid, so no cell width is
    // added here. For values 0, 2, 4 it gives 6, which stays 6, or becomes 5.5 with centred
    // points. A regular 4 ends at 5, or at 4.5 when centred.
    if (IsIrregular()) return centeredPoints_ ? value - 0.5 : value;
    return centeredPoints_ ? value + 0.5 : value + 1;
}

// Besides returning the extent, this stores the uniform flag and the step of the direction asked
// for in mutable fields, which is why a const method has a lasting effect. Regular grids return
// before touching them.
double TColorGridSeries::ExtentEnd(bool ofX) const {
    const TChartValueList& list = ofX ? XValues() : ZValues();
    const double largest = list.LargestValue();
    if (!IsIrregular()) return largest;
    const auto v = list.Values();
    const long long count = static_cast<long long>(v.size());
    const long long n = ofX ? GetNumXValues() : GetNumZValues();
    long long s = 1;
    if (ofX) {
        // X read along a row (stride 1) when the first points vary in X,
        // else down the rows (stride NumZValues).
        bool varies = false;
        for (long long i = 1; i < std::min<long long>(GetNumZValues(), count); ++i)
            if (v[static_cast<size_t>(i)] != v[static_cast<size_t>(i - 1)]) varies = true;
        s = varies ? 1 : GetNumZValues();
    }
    bool& uniform = ofX ? xUniform_ : zUniform_;
    double& stepOut = ofX ? xStep_ : zStep_;
    // Cleared before the early returns below, so uneven steps or missing nodes leave the flag
    // false and the step field as it was.
    uniform = false;
    double step = 0;
    // A single node has no neighbour to measure against, so its own value serves as the step: 3
    // gives 3, while 0 or a negative value becomes 1 below. The flag stays false in this case.
    if (n == 1 && count > 0) step = v[0];
    if (n >= 2) {
        // Nodes missing from the point list: the reads would run past its
        // end, so the extent is the largest value.
        if (s * (n - 1) >= count || s < 1) return largest;
        // Reads the k-th distinct position: with a stride of 4, position 2 is point 8.
        auto at = [&](long long k) { return v[static_cast<size_t>(s * k)]; };
        step = std::abs(at(n - 1) - at(n - 2));
        // Compares the earlier gaps with the last one. 0, 2, 4 passes with step 2 and the extent
        // ends at 6; 0, 1, 4 fails at the first comparison and the extent ends at 4.
        for (long long j = 2; j <= n - 1; ++j)
            if (std::abs(std::abs(at(n - j) - at(n - j - 1)) - step) > 1e-12) return largest;
        uniform = true;
    }
    // Equal positions would give the last cell no width, so it gets one unit.
    if (step < 1e-12) step = 1;
    stepOut = step;
    return largest + step;
}

double TColorGridSeries::XExtentEnd() const { return ExtentEnd(true); }
double TColorGridSeries::ZExtentEnd() const { return ExtentEnd(false); }

double TColorGridSeries::SmallestXValue() const { return CellStart(XValues().SmallestValue()); }
double TColorGridSeries::LargestXValue() const { return CellEnd(XExtentEnd()); }
double TColorGridSeries::SmallestZValue() const { return CellStart(ZValues().SmallestValue()); }
double TColorGridSeries::LargestZValue() const { return CellEnd(ZExtentEnd()); }

int TColorGridSeries::ScreenXOfPoint(int index) const {
    const int x = TCustom3DGridSeries::ScreenXOfPoint(index);
    // An uncentred node is the lower corner of its cell, so half a unit is added to reach the
    // middle.
    return centeredPoints_ ? x : x + XSizeInPixels(0.5);
}

int TColorGridSeries::ScreenYOfPoint(int index) const {
    // The vertical axis shows Z, so the point's height comes from its Z value and not from Y. Half
    // a cell is subtracted because screen rows count downwards.
    const int y = ScreenYOfValue(ZValues().GetValueAt(index));
    return centeredPoints_ ? y : y - YSizeInPixels(0.5);
}

int TColorGridSeries::PlanePosition() const {
    const TChartAxis* h = HorizAxisRef();
    const TChartAxis* v = VertAxisRef();
    switch (drawPlane3D_) {
        // The plane stands halfway along the axis, moved by the draw position: an axis from pixel
        // 100 to 500 and a position of 10 give 310. Without the axis only the draw position
        // counts.
        case cpX: return drawPosition_ + (h ? (h->PixelStart + h->PixelEnd) / 2 : 0);
        case cpY: return drawPosition_ + (v ? (v->PixelStart + v->PixelEnd) / 2 : 0);
        default: return drawPosition_ + DepthStart();
    }
}

// The result may have Bottom above Top, because larger Z values lie higher on the screen, so
// callers normalise it before drawing.
TRect TColorGridSeries::CellRect(int column, int row) const {
    const auto xs = XValues().Values();
    const auto zs = ZValues().Values();
    const int node = GridIndexAt(column, row);
    TRect r{};
    // A missing node gives the all-zero rectangle.
    if (node < 0) return r;
    const double x = xs[static_cast<size_t>(node)], z = zs[static_cast<size_t>(node)];
    r.Left = ScreenXOfValue(CellStart(x));
    r.Top = ScreenYOfValue(CellStart(z));
    // The cell reaches to the next node's start; the last one (or one
    // before a gap) is as wide as the cell before it.
    const int right = GridIndexAt(column + 1, row);
    if (column < GetNumXValues() && right >= 0) {
        r.Right = ScreenXOfValue(CellStart(xs[static_cast<size_t>(right)]));
    } else if (GetNumXValues() == 1) {
        r.Right = ScreenXOfValue(XValues().LargestValue() + 1);
    } else {
        const int left = GridIndexAt(column - 1, row);
        // Without a left neighbour to copy from, the cell is one pixel wide. Otherwise starts at
        // 40 and 60 with nothing to the right give a width of 20, so the cell ends at 80.
        const int width =
            column < 2 || left < 0 ? 1 : r.Left - ScreenXOfValue(CellStart(xs[static_cast<size_t>(left)]));
        r.Right = r.Left + width;
    }
    if (centeredPoints_) r.Right += 1;
    const int above = GridIndexAt(column, row + 1);
    if (row < GetNumZValues() && above >= 0) {
        r.Bottom = ScreenYOfValue(CellStart(zs[static_cast<size_t>(above)]));
    } else if (GetNumZValues() == 1) {
        r.Bottom = ScreenYOfValue(ZValues().LargestValue() + 1);
    } else {
        const int below = GridIndexAt(column, row - 1);
        // The row below lies further down the screen, so this difference is positive on an upright
        // axis. Starts at 200 and 180 give a height of 20, and the last cell runs from 180 up to
        // 160.
        const int height = row < 2 || below < 0 ? 1 : ScreenYOfValue(CellStart(zs[static_cast<size_t>(below)])) - r.Top;
        r.Bottom = r.Top - height;
    }
    return r;
}

TRect TColorGridSeries::RangeRect(int x0, int z0, int x1, int z1) const {
    const TChartAxis* h = HorizAxisRef();
    const TChartAxis* v = VertAxisRef();
    TRect r{};
    if (!h || !v) return r;
    auto pixelsPerUnit = [](const TChartAxis& a) {
        const double range = a.ScaleMaximum - a.ScaleMinimum;
        // An axis with no range counts as one unit long, which avoids a division by zero.
        return a.PixelSize / (range == 0 ? 1 : range);
    };
    // In this case the rectangle covers the full X extent and x0 and x1 are ignored. DrawBitmap
    // makes the same test when it sizes the bitmap; the two must agree, or the pixels would be
    // stretched over the wrong area.
    if (!XStartsOffZero()) {
        r.Left = ScreenXOfValue(SmallestXValue());
        const int span = static_cast<int>(std::nearbyint(pixelsPerUnit(*h) * (LargestXValue() - SmallestXValue())));
        r.Right = h->GetInverted() ? r.Left - span : r.Left + span;
    } else {
        // The range may reach past the data, so it is cut to the extent on both sides.
        r.Left = ScreenXOfValue(std::max(CellStart(x0), SmallestXValue()));
        r.Right = ScreenXOfValue(std::min(CellEnd(x1), LargestXValue()));
    }
    if (!ZStartsOffZero()) {
        r.Top = ScreenYOfValue(SmallestZValue());
        const int span = static_cast<int>(std::nearbyint(pixelsPerUnit(*v) * (LargestZValue() - SmallestZValue())));
        // Upwards means smaller pixel rows, so the span is subtracted unless the axis is inverted.
        r.Bottom = v->GetInverted() ? r.Top + span : r.Top - span;
    } else {
        r.Top = ScreenYOfValue(std::max(CellStart(z0), SmallestZValue()));
        r.Bottom = ScreenYOfValue(std::min(CellEnd(z1), LargestZValue()));
    }
    return r;
}

// ---- drawing -------------------------------------------------------------------------------
void TColorGridSeries::DrawVisiblePoints() {
    TCustomAxisPanel* panel = PanelOf(*this);
    // Marks the steps as unknown, since points may have changed since the last drawing. The extent
    // calls below fill them in again for an irregular grid.
    xStep_ = zStep_ = -1;
    if (PointCount() == 0 || !panel || !HorizAxisRef() || !VertAxisRef()) return;
    TCanvas3D& c = panel->Canvas3D();
    const TChartAxis& h = *HorizAxisRef();
    const TChartAxis& v = *VertAxisRef();
    // The index range the axes show.
    int x0 = static_cast<int>(std::trunc(h.ScreenToValue(h.PixelStart)));
    // Truncation drops the fraction, so the larger end gets one more: 9.7 becomes 9 and then 10.
    // On an inverted axis the larger end belongs to PixelStart, so x0 is raised instead and the
    // two are swapped below.
    int x1 = static_cast<int>(std::trunc(h.ScreenToValue(h.PixelEnd)));
    (h.GetInverted() ? x0 : x1) += 1;
    int z0 = static_cast<int>(std::trunc(v.ScreenToValue(v.PixelStart)));
    int z1 = static_cast<int>(std::trunc(v.ScreenToValue(v.PixelEnd)));
    (v.GetInverted() ? z0 : z1) += 1;
    if (x0 > x1) std::swap(x0, x1);
    if (z0 > z1) std::swap(z0, z1);
    // From here the ranges are relative to the first node. With a smallest X of 5 and an axis
    // showing 5 to 9.7, the range 5 to 10 becomes 0 to 5.
    const int sx = static_cast<int>(std::nearbyint(SmallestXValue()));
    const int sz = static_cast<int>(std::nearbyint(SmallestZValue()));
    x0 -= sx;
    x1 -= sx;
    z0 -= sz;
    z1 -= sz;
    // The grid index has no column 0.
    if (XStartsOffZero() && x0 < 1) x0 = 1;
    if (ZStartsOffZero() && z0 < 1) z0 = 1;
    x1 = std::min(x1, GetNumXValues());
    z1 = std::min(z1, GetNumZValues());
    // Indices back into values where the grid is off zero.
    int vx0 = x0, vx1 = x1, vz0 = z0, vz1 = z1;
    // Undoes the shift for RangeRect, which works in axis values: with a smallest X of 5, add is 4
    // and the indices 1 to 5 become the values 5 to 9.
    if (SmallestXValue() > 1) {
        const int add = static_cast<int>(std::ceil(SmallestXValue())) - 1;
        vx0 += add;
        vx1 += add;
    }
    if (SmallestZValue() > 1) {
        const int add = static_cast<int>(std::ceil(SmallestZValue())) - 1;
        vz0 += add;
        vz1 += add;
    }
    const TRect range = RangeRect(vx0, vz0, vx1, vz1);
    std::unique_ptr<IPlotBlend> blend;
    // Blending has to begin before the first cell is drawn and end after the frame, so that cells,
    // grid lines and frame fade together. It needs the area as it appears on the screen, hence the
    // projection in 3D.
    if (transparency_ > 0) {
        const TRect n = NormalizeRect(range);
        const TRect projected = panel->GetView3D()
            ? (c.IsOrthogonal() ? c.ProjectRect(n, DepthStart()) : c.ProjectRectBounds(n, DepthStart()))
            : n;
        blend = c.BeginBlending(projected, transparency_);
    }
    if (c.PrefersVectorDrawing() || IsIrregular()) DrawCells();
    else DrawBitmap(x0, z0, x1, z1);
    // Lines and frame come after the cells, which would otherwise cover them.
    if (Pen().GetVisible()) DrawGridLines(range);
    if (frame_->GetVisible()) DrawFrame(range);
    if (blend) c.EndBlending(std::move(blend));
}

void TColorGridSeries::DrawCells() {
    TCanvas3D& c = ParentChart()->ChartCanvas();
    // Cells get no outline of their own; the grid lines are drawn separately with the series pen.
    c.Pen().SetStyle(psClear);
    c.Brush().SetStyle(bsSolid);
    const int depth = DepthStart();
    for (int z = 1; z <= GetNumZValues(); ++z)
        for (int x = 1; x <= GetNumXValues(); ++x) {
            const int node = GridIndexAt(x, z);
            if (node < 0) continue;
            const TColor color = PointColor(node);
            // A node without a colour leaves the background showing.
            if (color == clNone) continue;
            c.Brush().SetColor(color);
            c.RectangleAtDepth(NormalizeRect(CellRect(x, z)), depth);
        }
}

void TColorGridSeries::DrawBitmap(int x0, int z0, int x1, int z1) {
    // Sized from the index, which stays small whatever the values.
    const int width = XStartsOffZero() ? std::abs(x1 - x0 + 1) : GetNumXValues();
    const int height = ZStartsOffZero() ? std::abs(z1 - z0 + 1) : GetNumZValues();
    const int firstColumn = XStartsOffZero() ? x0 : 1;
    const int firstRow = ZStartsOffZero() ? z0 : 1;
    // With a clear brush neither painting branch below runs: no node colour is read, and the
    // bitmap is drawn as transparent.
    bool holes = Brush().GetStyle() == bsClear;
    // Colours from the values alone are worked out row by row straight
    // into the bitmap, and the bitmap is kept while nothing they come from
    // has changed; the way below is for other colours and for holes.
    const bool fromValues = !holes && PointColorsFromValues();
    TNodeSource source;
    if (fromValues)
        source = TNodeSource{IndexGeneration(),
                             &YValues(),
                             YValues().ChangeCount(),
                             ValueColourState(),
                             firstColumn,
                             firstRow,
                             width,
                             height};
    // A key is stored only after PaintNodes has filled every row, so a kept bitmap has no holes
    // and false can be passed.
    if (fromValues && bitmap_ && nodeSource_ && *nodeSource_ == source) {
        DrawNodeBitmap(x0, z0, x1, z1, width, height, false);
        return;
    }
    // Dropped before the new bitmap exists. If the method returns early or the rows meet a hole,
    // no old key may vouch for the new content.
    nodeSource_.reset();
    bitmap_ = std::make_unique<TBitmap>();
    if (static_cast<long long>(width) * height < 1) return;
    bitmap_->SetPixelFormat(pf24bit);
    bitmap_->SetSize(width, height);
    bitmap_->IgnorePalette = true;
    bitmap_->TransparentMode = tmFixed;
    bitmap_->SetTransparentColor(kHole);
    // When PaintNodes stops at a hole, the next branch runs because holes is still false, and it
    // writes all rows anew.
    if (fromValues && PaintNodes(firstColumn, firstRow, width, height)) {
        nodeSource_ = std::move(source);
    } else if (!holes) {
        // Row 0 of the bitmap is the top of the map: the largest row.
        std::vector<TColor> colors(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int r = 0; r < height; ++r)
            for (int col = 0; col < width; ++col) {
                // Counts the rows from the top: with a height of 4 and a first row of 1, bitmap
                // row 0 takes grid row 4 and bitmap row 3 takes grid row 1.
                const int node = GridIndexAt(firstColumn + col, firstRow + height - 1 - r);
                const TColor color = node >= 0 ? PointColor(node) : clNone;
                if (color == clNone) holes = true;
                colors[static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(col)] = color;
            }
        // Holes take the transparent colour; a node of that very colour
        // would vanish with them, so they take one no node has.
        TColor hole = kHole;
        if (holes) {
            std::vector<TColor> used(colors);
            // Sorted for the binary search. The search starts at kHole and steps down one colour
            // value at a time until it meets one that no node uses.
            std::sort(used.begin(), used.end());
            while (std::binary_search(used.begin(), used.end(), hole)) --hole;
        }
        bitmap_->SetTransparentColor(hole);
        for (int r = 0; r < height; ++r) {
            uint8_t* line = bitmap_->ScanLine(r);
            for (int col = 0; col < width; ++col) {
                TColor color = colors[static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(col)];
                if (color == clNone) color = hole;
                // TColor keeps red in its lowest byte, while a 24-bit bitmap row stores blue
                // first: 0x112233 is written as 0x11, 0x22, 0x33.
                line[3 * col] = static_cast<uint8_t>((color >> 16) & 0xFF);
                line[3 * col + 1] = static_cast<uint8_t>((color >> 8) & 0xFF);
                line[3 * col + 2] = static_cast<uint8_t>(color & 0xFF);
            }
        }
    }
    // Must stay off for a full map: its nodes were not checked against the transparent colour, and
    // a white one would disappear.
    bitmap_->Transparent = holes;
    DrawNodeBitmap(x0, z0, x1, z1, width, height, holes);
}

void TColorGridSeries::DrawNodeBitmap(int x0, int z0, int x1, int z1, int width, int height, bool holes) {
    TCanvas3D& c = ParentChart()->ChartCanvas();
    // The same shift back to axis values as in DrawVisiblePoints, so that the bitmap fills exactly
    // the rectangle the grid lines and the frame use.
    int vx0 = x0, vx1 = x1, vz0 = z0, vz1 = z1;
    if (SmallestXValue() > 1) {
        const int add = static_cast<int>(std::ceil(SmallestXValue())) - 1;
        vx0 += add;
        vx1 += add;
    }
    if (SmallestZValue() > 1) {
        const int add = static_cast<int>(std::ceil(SmallestZValue())) - 1;
        vz0 += add;
        vz1 += add;
    }
    const TRect dest = NormalizeRect(RangeRect(vx0, vz0, vx1, vz1));
    // Points to a bitmap owned by bitmap_ or by smooth; smooth therefore has to live until the
    // drawing calls below are done.
    const TBitmap* drawn = bitmap_.get();
    std::unique_ptr<TBitmap> smooth;
    // A single pixel has no neighbours to blend with. The smoothed copy has the size of the target
    // on the screen, so the resampling does the enlarging, and it is made anew for each drawing.
    if (smoothBitmap_ && (width > 1 || height > 1)) {
        smooth = std::make_unique<TBitmap>(dest.Right - dest.Left + 1, dest.Bottom - dest.Top + 1, pf24bit);
        ResampleBitmapQuality(*bitmap_, *smooth, true);
        smooth->Transparent = holes;
        smooth->TransparentMode = tmFixed;
        // DrawBitmap may have picked another colour than kHole for the holes, so it is taken from
        // the bitmap.
        smooth->SetTransparentColor(bitmap_->GetTransparentColor());
        drawn = smooth.get();
    }
    TCustomAxisPanel* panel = PanelOf(*this);
    // In these cases the map stays an upright rectangle on the screen and a plain stretch is
    // enough; otherwise the canvas has to map it onto the plane.
    if (!panel->GetView3D() || (c.IsOrthogonal() && drawPlane3D_ == cpZ)) {
        c.StretchDraw(c.ProjectRect(dest, DepthStart() + drawPosition_), drawn);
    } else {
        TRect r = dest;
        const TChartAxis* depth = DepthAxisRef();
        const int d0 = depth ? depth->PixelOf(ZValues().SmallestValue()) : 0;
        const int d1 = depth ? depth->PixelOf(ZValues().LargestValue()) : 0;
        // The side that runs into the depth takes its pixels from the depth axis, the other keeps
        // those of the rectangle. A sideways plane replaces left and right, a lying one top and
        // bottom.
        if (drawPlane3D_ == cpX) {
            r.Left = d0;
            r.Right = d1;
        } else if (drawPlane3D_ == cpY) {
            r.Top = d0;
            r.Bottom = d1;
        }
        c.DrawBitmapOnPlane(r, drawn, drawPlane3D_, PlanePosition());
    }
}

bool TColorGridSeries::PaintNodes(int firstColumn, int firstRow, int width, int height) {
    // Both buffers hold one row and are reused, so colours are asked for a row at a time instead
    // of node by node.
    std::vector<int> nodes(static_cast<size_t>(width));
    std::vector<TColor> colors(static_cast<size_t>(width));
    for (int r = 0; r < height; ++r) {
        const int z = firstRow + height - 1 - r;
        for (int col = 0; col < width; ++col) nodes[static_cast<size_t>(col)] = GridIndexAt(firstColumn + col, z);
        ValueColors(nodes, colors.data());
        uint8_t* line = bitmap_->ScanLine(r);
        for (int col = 0; col < width; ++col) {
            const TColor color = colors[static_cast<size_t>(col)];
            if (color == clNone) return false;
            line[3 * col] = static_cast<uint8_t>((color >> 16) & 0xFF);
            line[3 * col + 1] = static_cast<uint8_t>((color >> 8) & 0xFF);
            line[3 * col + 2] = static_cast<uint8_t>(color & 0xFF);
        }
    }
    return true;
}

int TColorGridSeries::GridLineNode(int i, bool column) const {
    int p = column ? GridIndexAt(i, 1) : GridIndexAt(1, i);
    // The first row or column may lack this node, so the diagonal is tried: column 3 without a
    // node in row 1 takes the one at (3, 3). Failing that, node 0 keeps the caller from reading a
    // value at a negative index.
    if (p < 0 && i >= 0 && i < GetNumXValues() + 1) p = GridIndexAt(i, i);
    return p < 0 ? 0 : p;
}

void TColorGridSeries::DrawGridLines(const TRect& r) {
    TCustomAxisPanel* panel = PanelOf(*this);
    TCanvas3D& c = panel->Canvas3D();
    c.SelectPen(Pen());
    c.SetBackMode(kBackModeTransparent);
    // Centred cells begin half a unit before their node, so the lines move there too: node 3 gets
    // its line at 2.5.
    const double h = centeredPoints_ ? 0.5 : 0;
    const bool flat = !panel->GetView3D();
    const int pos = PlanePosition();
    const TChartAxis* depth = DepthAxisRef();
    const int d0 = depth ? depth->PixelOf(ZValues().SmallestValue()) : 0;
    const int d1 = depth ? depth->PixelOf(ZValues().LargestValue()) : 0;
    // Lines from the first row and column whatever the values: k counts
    // lines, not positions.
    for (int k = 0; k <= (GetNumZValues() - 1) / zGridEvery_; ++k) {
        // With 10 rows and a line every 3, k runs from 0 to 3 and the lines fall on rows 1, 4, 7
        // and 10.
        const int node = GridLineNode(k * zGridEvery_ + 1, false);
        const double z = ZValues().GetValueAt(node) - h;
        // A row's line runs across the screen on the facing plane, lies at the depth of its Z on
        // the flat one, and runs into the depth on the sideways one.
        const int y = ScreenYOfValue(z);
        if (flat) c.HorizontalLine(r.Left, r.Right, y);
        else if (drawPlane3D_ == cpZ) c.HorizontalLineAtDepth(r.Left, r.Right, y, pos);
        else if (drawPlane3D_ == cpY) c.HorizontalLineAtDepth(r.Left, r.Right, pos, depth ? depth->PixelOf(z) : 0);
        else c.DepthLine(pos, y, d0, d1);
    }
    for (int k = 0; k <= (GetNumXValues() - 1) / xGridEvery_; ++k) {
        const int node = GridLineNode(k * xGridEvery_ + 1, true);
        const double x = XValues().GetValueAt(node) - h;
        const int sx = ScreenXOfValue(x);
        if (flat) c.VerticalLine(sx, r.Top, r.Bottom);
        else if (drawPlane3D_ == cpZ) c.VerticalLineAtDepth(sx, r.Top, r.Bottom, pos);
        else if (drawPlane3D_ == cpY) c.DepthLine(sx, pos, d0, d1);
        else c.VerticalLineAtDepth(pos, r.Top, r.Bottom, depth ? depth->PixelOf(XValues().GetValueAt(node)) : 0);
    }
}

void TColorGridSeries::DrawFrame(const TRect& r) {
    TCustomAxisPanel* panel = PanelOf(*this);
    TCanvas3D& c = panel->Canvas3D();
    // Without this the frame's rectangle would be filled and hide the map.
    c.Brush().SetStyle(bsClear);
    c.SetBackMode(kBackModeTransparent);
    c.SelectPen(*frame_);
    // RangeRect gives its sides in axis order, so top and bottom are usually swapped here.
    const TRect n = NormalizeRect(r);
    if (!panel->GetView3D()) {
        c.RectangleOfRect(n);
        return;
    }
    const TChartAxis* depth = DepthAxisRef();
    const int d0 = depth ? depth->PixelOf(ZValues().SmallestValue()) : 0;
    const int d1 = depth ? depth->PixelOf(ZValues().LargestValue()) : 0;
    const int pos = PlanePosition();
    if (drawPlane3D_ == cpX) c.SidePlane(pos, n.Top, n.Bottom, d0, d1);
    else if (drawPlane3D_ == cpY) c.HorizontalPlane(n.Left, pos, n.Right, d0, d1);
    else c.RectangleAtDepth(n, pos);
}

// ---- the point under the mouse -------------------------------------------------------------
int TColorGridSeries::PointIndexAt(int px, int py) {
    if (PointCount() == 0 || !HorizAxisRef() || !VertAxisRef()) return -1;
    const double x = HorizAxisRef()->ScreenToValue(px);
    const double z = VertAxisRef()->ScreenToValue(py);
    const double h = centeredPoints_ ? 0.5 : 0;
    const int nx = GetNumXValues(), nz = GetNumZValues();
    // Called for the step and the flag it stores; the returned extent is not needed. This covers a
    // query that comes before the first drawing.
    if (IsIrregular() && xStep_ < 0) XExtentEnd();
    if (IsIrregular() && zStep_ < 0) ZExtentEnd();
    if (!IsIrregular() || (xUniform_ && zUniform_)) {
        // Counts whole cells from the first node. With a smallest Z of 1 and centred points, 3.4
        // gives trunc(2.9) = 2, which is the third row, the node at 3.
        const double fi = std::trunc(z + h - ZValues().SmallestValue());
        const double fj = std::trunc(x + h - XValues().SmallestValue());
        // Converting a double beyond the range of int is undefined, so positions far outside are
        // capped first; the cap still fails the test against nz.
        const int i = fi < 0 ? -1 : static_cast<int>(std::min(fi, 1e9));
        const int j = fj < 0 ? -1 : static_cast<int>(std::min(fj, 1e9));
        // i and j count from 0, the grid index from 1. A missing node comes back as a negative
        // number.
        if (i >= 0 && i < nz && j >= 0 && j < nx) return GridIndexAt(j + 1, i + 1);
        return -1;
    }
    // Points in the fill order, NumXValues a row; a grid with missing
    // nodes has fewer points than its rows and columns ask for.
    const auto xs = XValues().Values();
    const auto zs = ZValues().Values();
    const long long count = static_cast<long long>(xs.size());
    // Tests a cell that includes its start and excludes its end, so a position on a border belongs
    // to one cell only. The end is the start of point to; when to equals count there is no such
    // point, and only a uniform step can close the cell.
    auto inside = [&](double v, long long from, long long to, bool uniform, double step, std::span<const double> list) {
        if (from >= count) return false;
        const double lo = list[static_cast<size_t>(from)] - h;
        if (to < count) return v >= lo && v < list[static_cast<size_t>(to)] - h;
        return uniform && v >= lo && v < lo + step;
    };
    for (long long i = 0; i < nz; ++i) {
        const bool last = i == nz - 1;
        // With 4 columns, row 1 starts at point 4 and ends where point 8 begins. The last row
        // passes count, which sends the test to the uniform step.
        const long long from = i * nx;
        const long long to = last ? count : (i + 1) * nx;
        if (!inside(z, from, to, last && zUniform_, zStep_, zs)) continue;
        for (long long j = 0; j < nx; ++j) {
            const long long p = from + j;
            const bool lastColumn = j == nx - 1;
            // The last column passes count too, because the next point in the list already belongs
            // to the following row and starts again at the left.
            if (inside(x, p, lastColumn ? count : p + 1, lastColumn && xUniform_, xStep_, xs))
                return static_cast<int>(p);
        }
        // The row has been found but no column holds x, so the remaining rows are not searched.
        return -1;
    }
    return -1;
}

// ---- gallery -------------------------------------------------------------------------------
void TColorGridSeries::AddGallerySubTypes(const TGallerySubTypeCallback& add) {
    // The inherited entries come first. ApplyGallerySubType handles the three added here as 2, 3
    // and 4, so their order has to follow its cases.
    TCustom3DGridSeries::AddGallerySubTypes(add);
    add("No Grid");
    add("Bottom Axis");
    add("Left Axis");
}

void TColorGridSeries::ApplyGallerySubType(int index) {
    switch (index) {
        case 2: Pen().SetVisible(false); break;
        case 3: SetDrawPlane3D(cpY); break;
        case 4: SetDrawPlane3D(cpX); break;
        default: TCustom3DGridSeries::ApplyGallerySubType(index);
    }
}

void TColorGridSeries::SetupAsGalleryThumbnail(bool coloredPalette, int index) {
    TCustom3DGridSeries::SetupAsGalleryThumbnail(coloredPalette, index);
    SetSampleFilling(true);
    // Replaces the thumbnail's data with a small grid of 8 by 4 sample nodes.
    FillGrid(8, 4);
}

void TColorGridSeries::ApplyGalleryView(bool is3D) {
    TCustom3DGridSeries::ApplyGalleryView(is3D);
    if (auto* panel = PanelOf(*this)) {
        panel->SetView3D(is3D);
        // Set for both views, so that cells reaching past the axes are cut off at the plot area.
        panel->SetClipPoints(true);
    }
}

}  // namespace qmx
