/*
 * Draws a grid of Y values over X columns and Z rows, as four-cornered cells or, in water fall
 * mode, as curtains hanging from each row to the end of the vertical axis. A draw pass sets up pen
 * and brush, paints the far side walls, takes the walk over the grid from DrawOrder, paints the
 * cells and then the near walls. DrawOrder also sets Dx and Dz, the direction in which a cell
 * extends from its node. Corner and cornerPoints_ are scratch for the current cell, and hit
 * testing shares Corner, Dx and Dz with drawing.
 */
#include "charts/series/surface_series.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "charts/canvas/canvas.h"
#include "charts/canvas/utilities.h"
#include "charts/engine/chart.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TClearChartBrush, TChartBrush)
    .Enum("Style", &TBrush::GetStyle, &TBrush::SetStyle).Default(bsClear)
QMX_END_CLASS()
// clang-format on

TClearChartBrush::TClearChartBrush(TChangeHandler onChange) : TChartBrush(std::move(onChange)) { SetStyle(bsClear); }

// clang-format off
QMX_BEGIN_CLASS(TSurfaceSeries, TCustom3DGridSeries)
    .Bool("DotFrame", &TSurfaceSeries::GetDotFrame, &TSurfaceSeries::SetDotFrame).Default(false)
    .Bool("FastBrush", &TSurfaceSeries::GetFastBrush, &TSurfaceSeries::SetFastBrush).Default(false)
    .Bool("HideCells", &TSurfaceSeries::GetHideCells, &TSurfaceSeries::SetHideCells).Default(false)
    .Obj("Pen", &TChartSeries::Pen, &TChartSeries::SetPen)
    .Obj("SideBrush", &TSurfaceSeries::SideBrush, &TSurfaceSeries::SetSideBrush)
    .Obj("SideLines", &TSurfaceSeries::SideLines, &TSurfaceSeries::SetSideLines)
    .Bool("SmoothPalette", &TSurfaceSeries::GetSmoothPalette, &TSurfaceSeries::SetSmoothPalette).Default(false)
    .Int("Transparency", &TSurfaceSeries::GetTransparency, &TSurfaceSeries::SetTransparency).Default(0)
    .Bool("WireFrame", &TSurfaceSeries::GetWireFrame, &TSurfaceSeries::SetWireFrame).Default(false)
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TWaterFallSeries, TSurfaceSeries)
    .Bool("WaterFall", &TSurfaceSeries::GetWaterFall, &TSurfaceSeries::SetWaterFall).Default(true)
    .Obj("WaterLines", &TSurfaceSeries::WaterLines, &TSurfaceSeries::SetWaterLines)
QMX_END_CLASS()
// clang-format on

namespace {

// Null when the series has no parent chart or the parent is no axis panel; callers test for it.
TCustomAxisPanel* PanelOfSurfaceSeries(const TChartSeries& s) { return dynamic_cast<TCustomAxisPanel*>(s.ParentChart()); }

// Rotation in whole degrees 0..359.
int RotationOf(const TCustomAxisPanel& panel) {
    // The remainder keeps the sign of the rotation, so -30 stays -30 here and becomes 330 below.
    const int r = panel.View3DOptions().GetRotation() % 360;
    return r < 0 ? r + 360 : r;
}

// The side wall at x is seen from behind (the chart's left-wall test).
bool SideSeenFromBehind(TCustomAxisPanel& panel, int x) {
    TCanvas3D& c = panel.Canvas3D();
    if (c.IsTrue3DCanvas()) return true;
    const TRect& r = panel.PlotRect;
    // Top front, bottom front and bottom back corner of the wall: the winding of these three after
    // projection tells which face is seen.
    const TPoint p[3] = {c.ProjectToScreen(x, r.Top, 0), c.ProjectToScreen(x, r.Bottom, 0),
                         c.ProjectToScreen(x, r.Bottom, panel.DepthPixels)};
    return IsBackFacePoints(p);
}

}  // namespace

TSurfaceSeries::TSurfaceSeries(TComponent* owner) : TCustom3DGridSeries(owner) {
    // One handler serves all three objects. It captures this, which holds because the series owns
    // them.
    auto changed = [this](TObject&) { StyleChanged(); };
    sideBrush_ = std::make_unique<TClearChartBrush>(changed);
    sideLines_ = std::make_unique<TChartHiddenPen>(changed);
    // Created for every surface, though only the water fall class publishes it, so Assign and
    // DrawCell can use it without a null test.
    waterLines_ = std::make_unique<TChartPen>(changed);
}

TSurfaceSeries::~TSurfaceSeries() = default;

void TSurfaceSeries::Assign(const TPersistent& source) {
    // Assigning a series to itself must skip this block, which would otherwise switch waterFall_
    // off.
    if (const auto* s = dynamic_cast<const TSurfaceSeries*>(&source); s && s != this) {
        dotFrame_ = s->dotFrame_;
        hideCells_ = s->hideCells_;
        sideBrush_->Assign(*s->sideBrush_);
        sideLines_->Assign(*s->sideLines_);
        smoothPalette_ = s->smoothPalette_;
        transparency_ = s->transparency_;
        waterLines_->Assign(*s->waterLines_);
        wireFrame_ = s->wireFrame_;
        // A copy becomes a plain surface even from a water fall source; TWaterFallSeries::Assign
        // switches the mode on again afterwards.
        waterFall_ = false;
    }
    TCustom3DGridSeries::Assign(source);
}

// ---- settings ------------------------------------------------------------------------------
void TSurfaceSeries::SetWireFrame(bool v) {
    // Switching on clears the other frame mode, so the two setters leave at most one of them
    // active. Switching off touches neither the other mode nor the pen, which stays visible.
    SetBooleanField(wireFrame_, v);
    if (v) {
        Pen().SetVisible(true);
        SetBooleanField(dotFrame_, false);
    }
}

void TSurfaceSeries::SetDotFrame(bool v) {
    SetBooleanField(dotFrame_, v);
    if (v) {
        Pen().SetVisible(true);
        SetBooleanField(wireFrame_, false);
    }
}

void TSurfaceSeries::SetFastBrush(bool v) {
    TCustomAxisPanel* panel = PanelOfSurfaceSeries(*this);
    const TChartCanvasLibrary* lib = panel ? panel->Library() : nullptr;
    // Without the recolourable brush there is nothing faster to switch to.
    if (v && !(lib && lib->HasDCBrushColor)) return;
    SetBooleanField(fastBrush_, v);
}

void TSurfaceSeries::SetSideBrush(const TChartBrush* v) {
    // Null keeps the current brush. The settings go into the owned object, which is not replaced,
    // so its change handler stays attached; the two pen setters below work alike.
    if (v) sideBrush_->Assign(*v);
}

void TSurfaceSeries::SetSideLines(const TChartPen* v) {
    if (v) sideLines_->Assign(*v);
}

void TSurfaceSeries::SetWaterLines(const TChartPen* v) {
    if (v) waterLines_->Assign(*v);
}

// Stored as 0 to 100, so 150 becomes 100. DrawCell takes its unblended path only at exactly 0.
void TSurfaceSeries::SetTransparency(int v) { SetIntegerField(transparency_, std::clamp(v, 0, 100)); }

bool TSurfaceSeries::DrawsThroughCanvas() const {
    const TCustomAxisPanel* panel = PanelOfSurfaceSeries(*this);
    return panel && panel->Canvas3D().IsTrue3DCanvas();
}

// Either a filled brush or visible lines is enough; with neither, both side passes are skipped.
bool TSurfaceSeries::SidesVisible() const { return sideBrush_->GetStyle() != bsClear || sideLines_->GetVisible(); }

// ---- drawing -------------------------------------------------------------------------------
TPoint TSurfaceSeries::ScreenPointOf(int index) const {
    // The index is not checked, so callers must pass a valid one; GridIndexAt gives a negative
    // value for a missing node. Depth is not part of the result and comes from CalcZPos.
    return TPoint{ScreenXOfValue(XValues().Values()[static_cast<size_t>(index)]),
                  ScreenYOfValue(YValues().Values()[static_cast<size_t>(index)])};
}

// Chooses the walk and sets Dx and Dz to match, so that each cell joins a node to an existing
// neighbour. With 5 columns the forward walk visits 2 to 5 and reaches back to x - 1, the other
// visits 4 down to 1 and reaches to x + 1: four cells either way. The rows follow the same scheme,
// except that a water fall curtain needs no second row, so its walk covers all nz rows.
TSurfaceSeries::TDrawOrder TSurfaceSeries::DrawOrder() {
    TDrawOrder o{};
    const int nx = GetNumXValues(), nz = GetNumZValues();
    if (DepthAxisReversed()) {
        Dz = 1;
        o = {0, 0, 0, 1, waterFall_ ? nz : nz - 1, 1};
    } else {
        Dz = -1;
        o = {0, 0, 0, nz, waterFall_ ? 1 : 2, -1};
    }
    if (ValuesDrawnForward()) {
        Dx = -1;
        o.XStart = 2;
        o.XEnd = nx;
        o.XStep = 1;
    } else {
        Dx = 1;
        o.XStart = nx - 1;
        o.XEnd = 1;
        o.XStep = -1;
    }
    return o;
}

void TSurfaceSeries::SetupCanvas() {
    TCanvas3D& c = ParentChart()->ChartCanvas();
    // The pen choice here is repeated at the end of DrawCell; change both together.
    if (Pen().GetVisible() || wireFrame_ || dotFrame_) c.SelectPen(Pen());
    else c.Pen().SetStyle(psClear);
    c.SelectBrushWithColor(Brush(), GetSeriesColor());
    // When true, DrawCell leaves pen and brush colours alone: there are no value colours to apply,
    // or the brush carries an image.
    ColorsFromSeries = (!GetUseColorRange() && !GetUsePalette()) || Brush().HasImageGraphic();
    // Comes after the brush is selected and changes the canvas brush only. DrawCell reads this
    // style to know that there is no fill to colour.
    if (wireFrame_ || dotFrame_) c.Brush().SetStyle(bsClear);
    c.SetBackMode(kBackModeTransparent);
}

void TSurfaceSeries::DrawVisiblePoints() {
    TCustomAxisPanel* panel = PanelOfSurfaceSeries(*this);
    if (PointCount() == 0 || !panel) return;
    TCanvas3D& c = panel->Canvas3D();
    SetupCanvas();
    // No canvas of this program takes a whole grid at once
    // (DrawsThroughCanvas); every canvas gets the cells one by one.
    if (SidesVisible()) {
        // Far walls go first so that the cells cover them. They select their own pen and brush,
        // hence the second SetupCanvas.
        DrawSides(true);
        SetupCanvas();
    }
    // Must precede the cell calls below, which depend on the Dx and Dz it sets.
    const TDrawOrder o = DrawOrder();
    std::vector<int> columns;
    for (int x = o.XStart; o.XStep > 0 ? x <= o.XEnd : x >= o.XEnd; x += o.XStep) columns.push_back(x);
    std::vector<int> rows;
    for (int z = o.ZStart; o.ZStep > 0 ? z <= o.ZEnd : z >= o.ZEnd; z += o.ZStep) rows.push_back(z);
    const int rotation = RotationOf(*panel);
    // True when the view runs roughly along the depth axis: 345, 10 and 180 qualify, 30, 90 and
    // 330 do not.
    const bool alongDepth = rotation < 30 || rotation > 330 || (rotation >= 151 && rotation <= 209);
    if (hideCells_ && alongDepth) {
        // Far cells first by their node's Z value; missing cells are kept
        // in the list but drawn as nothing.
        struct Cell {
            int x, z;
            bool found;
            double depth;
        };
        std::vector<Cell> cells;
        cells.reserve(columns.size() * rows.size());
        const auto zs = ZValues().Values();
        for (int x : columns)
            for (int z : rows) {
                // Corner is overwritten by the next call, so the depth is read at once. Only x and
                // z are kept, and DrawCell finds the corners again.
                const bool found = CellCorners(x, z);
                cells.push_back({x, z, found, found ? zs[static_cast<size_t>(Corner[0])] : 0});
            }
        const TChartAxis* depthAxis = DepthAxisRef();
        const bool inverted = depthAxis && depthAxis->GetInverted();
        // With a normal axis at rotation 0 this is false and the largest Z is drawn first. A view
        // from behind or an inverted axis flips it, and both together cancel out.
        const bool ascending = inverted != (rotation >= 151 && rotation <= 209);
        // Found cells sorted among themselves; the missing ones draw nothing
        // wherever they end up.
        std::stable_partition(cells.begin(), cells.end(), [](const Cell& a) { return a.found; });
        const auto end = std::find_if(cells.begin(), cells.end(), [](const Cell& a) { return !a.found; });
        // Being stable, the sort keeps cells of equal depth in the column order of the walk.
        std::stable_sort(cells.begin(), end, [ascending](const Cell& a, const Cell& b) {
            return ascending ? a.depth < b.depth : a.depth > b.depth;
        });
        for (auto it = cells.begin(); it != end; ++it) DrawCell(it->x, it->z);
    } else {
        // The perspective view straight along the depth: columns from both
        // ends towards the middle.
        if (panel->View3DOptions().GetPerspective() >= 1 && !c.IsTrue3DCanvas() && (rotation == 0 || rotation == 180)) {
            std::vector<int> ends;
            size_t a = 0, b = columns.size();
            // Columns 2 3 4 5 6 become 2 6 3 5 4. The inner test keeps the middle one of an odd
            // count from being taken twice.
            while (a < b) {
                ends.push_back(columns[a++]);
                if (a < b) ends.push_back(columns[--b]);
            }
            columns = std::move(ends);
        }
        for (int x : columns)
            for (int z : rows) DrawCell(x, z);
    }
    // Near walls come last so that they cover the cells.
    if (SidesVisible()) DrawSides(false);
}

void TSurfaceSeries::DrawPoint(int index) {
    if (index < 0 || index >= PointCount()) return;
    // Column and row numbers are stored as doubles, so they are rounded rather than cut: 2.9999
    // means 3. The cell is drawn with the Dx, Dz and ColorsFromSeries left by the last DrawOrder
    // and SetupCanvas.
    DrawCell(static_cast<int>(std::nearbyint(XValueAt(index))),
             static_cast<int>(std::nearbyint(ZValues().GetValueAt(index))));
}

// Finds the corners, picks one colour for the cell, then paints it as dots, a quad or a curtain.
// Corners 0 and 1 lie in row z, at x and x + Dx; corners 2 and 3 lie in the neighbouring row, at x
// + Dx and x. The colour choice and the depths a and b depend on this order. A cell with a missing
// corner draws nothing.
void TSurfaceSeries::DrawCell(int x, int z) {
    TCustomAxisPanel* panel = PanelOfSurfaceSeries(*this);
    if (!panel) return;
    TCanvas3D& c = panel->Canvas3D();
    if (waterFall_) {
        Corner[0] = GridIndexAt(x, z);
        Corner[1] = GridIndexAt(x + Dx, z);
        if (Corner[0] < 0 || Corner[1] < 0) return;
        // Doubling the two nodes of the row lets the code below treat the curtain as a
        // four-cornered cell, with both depths equal.
        Corner[2] = Corner[1];
        Corner[3] = Corner[0];
    } else if (!CellCorners(x, z)) {
        return;
    }
    for (int k = 0; k < 4; ++k) cornerPoints_[k] = ScreenPointOf(Corner[k]);
    // The corner of the smaller column and the larger row colours the cell.
    const int colourCorner = Dz == 1 ? (Dx == -1 ? 2 : 3) : (Dx == -1 ? 1 : 0);
    TColor color = PointColor(Corner[colourCorner]);
    // A node coloured clNone hides the whole cell, even where SmoothPalette would find a colour
    // from the average.
    if (color == clNone) return;
    // The cell's name only for a canvas that keeps it.
    std::optional<TEntityScope> entity;
    if (c.SupportsEntities) entity.emplace(c, std::to_string(x) + "," + std::to_string(z));
    if (!ColorsFromSeries) {
        if (smoothPalette_) {
            const auto ys = YValues().Values();
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += ys[static_cast<size_t>(Corner[k])];
            // Corner values 10, 20, 30 and 40 give the colour of 25. In water fall mode each node
            // counts twice, which is the mean of the two.
            color = ValueColor(sum / 4);
        }
        if (wireFrame_) c.Pen().SetColor(color);
        else if (c.Brush().GetStyle() != bsClear) c.Brush().SetColor(color);
    }
    const int a = CalcZPos(Corner[0]);
    const int b = CalcZPos(Corner[2]);
    if (dotFrame_) {
        // Each dot takes the colour of its own node, not the cell's.
        for (int k = 0; k < 4; ++k)
            c.SetPixelXYZ(cornerPoints_[k].X, cornerPoints_[k].Y, k < 2 ? a : b, PointColor(Corner[k]));
    } else if (!waterFall_) {
        if (transparency_ == 0) {
            c.PlaneXYZFloat(cornerPoints_[0], cornerPoints_[1], cornerPoints_[2], cornerPoints_[3], a, b);
        } else {
            // Blending needs the screen rectangle before anything is painted, so the corners are
            // projected here and drawn as a flat polygon. The guard has to live until the polygon
            // is drawn.
            const TPoint p[4] = {c.ProjectPoint(cornerPoints_[0], a), c.ProjectPoint(cornerPoints_[1], a),
                                 c.ProjectPoint(cornerPoints_[2], b), c.ProjectPoint(cornerPoints_[3], b)};
            TBlendGuard blend(c, CalcPointsBoundsRect(p, 4), transparency_);
            c.Polygon(p);
        }
    } else {
        const TChartAxis* vert = VertAxisRef();
        const int bottom = vert ? vert->PixelEnd : 0;
        const TPoint& p0 = cornerPoints_[0];
        const TPoint& p1 = cornerPoints_[1];
        if (!wireFrame_) {
            const TPenStyle penStyle = c.Pen().GetStyle();
            // The curtain is filled without an outline, so that only its upper edge gets a line,
            // drawn below once the style is restored. A wire frame skips the fill and keeps that
            // line.
            c.Pen().SetStyle(psClear);
            const TPoint q1{p1.X, bottom}, q0{p0.X, bottom};
            if (transparency_ == 0) {
                c.PlaneAtDepth(p0, p1, q1, q0, a);
            } else {
                const TPoint p[4] = {c.ProjectPoint(p0, a), c.ProjectPoint(p1, a), c.ProjectPoint(q1, a),
                                     c.ProjectPoint(q0, a)};
                TBlendGuard blend(c, CalcPointsBoundsRect(p, 4), transparency_);
                c.Polygon(p);
            }
            c.Pen().SetStyle(penStyle);
        }
        c.LineAtDepthOfPoints(p0, p1, a);
    }
    if (waterFall_ && waterLines_->GetVisible()) {
        const TChartAxis* vert = VertAxisRef();
        const int bottom = vert ? vert->PixelEnd : 0;
        // Replaces the series pen, so that pen has to be selected again for the next cell. A wire
        // frame sets its colour anew per cell.
        c.SelectPen(*waterLines_);
        c.VerticalLineAtDepth(cornerPoints_[0].X, cornerPoints_[0].Y, bottom, a);
        c.VerticalLineAtDepth(cornerPoints_[1].X, cornerPoints_[1].Y, bottom, a);
        if (Pen().GetVisible() || wireFrame_ || dotFrame_) c.SelectPen(Pen());
        else c.Pen().SetStyle(psClear);
    }
}

// ---- sides ---------------------------------------------------------------------------------
bool TSurfaceSeries::DepthPlaneFacing(int depth) const {
    TCustomAxisPanel* panel = PanelOfSurfaceSeries(*this);
    if (!panel) return false;
    TCanvas3D& c = panel->Canvas3D();
    const TRect& r = panel->PlotRect;
    // Uses the same three corners for any depth, so the front and back planes wind alike and
    // DrawSides negates the result for one of them.
    const TPoint p[3] = {c.ProjectToScreen(r.Right, r.Top, depth), c.ProjectToScreen(r.Right, r.Bottom, depth),
                         c.ProjectToScreen(r.Left, r.Bottom, depth)};
    return !IsBackFacePoints(p);
}

void TSurfaceSeries::DrawSidePiece(const TPoint& p0, const TPoint& p1, const TPoint& p2, const TPoint& p3, int a,
                                   int b) {
    ParentChart()->ChartCanvas().PlaneXYZFloat(p0, p1, p2, p3, a, b);
}

// With alongX true, fixed is a column and the wall runs through the rows; otherwise fixed is a row
// and the wall runs through the columns. Five nodes make four pieces. A missing node drops only
// the pieces that touch it, leaving a gap in the wall.
void TSurfaceSeries::DrawSideEdge(bool alongX, int fixed) {
    const TChartAxis* vert = VertAxisRef();
    const bool inverted = vert && vert->GetInverted();
    // The foot of the wall lies at the smallest value, or at the largest when the vertical axis is
    // inverted.
    const int y0 = ScreenYOfValue(inverted ? YValues().LargestValue() : YValues().SmallestValue());
    auto piece = [&](int p, int q) {
        if (p < 0 || q < 0) return;
        const TPoint pp = ScreenPointOf(p), qq = ScreenPointOf(q);
        // P and its foot at P's depth, then Q's foot and Q at Q's depth.
        DrawSidePiece(pp, TPoint{pp.X, y0}, TPoint{qq.X, y0}, qq, CalcZPos(p), CalcZPos(q));
    };
    if (alongX)
        for (int z = GetNumZValues(); z >= 2; --z) piece(GridIndexAt(fixed, z), GridIndexAt(fixed, z - 1));
    else
        for (int x = 2; x <= GetNumXValues(); ++x) piece(GridIndexAt(x - 1, fixed), GridIndexAt(x, fixed));
}

// Called once before the cells and once after them. Each wall is drawn in exactly one of the two
// calls, because near != farPass holds for a far wall only when farPass is true and for a near
// wall only when it is false.
void TSurfaceSeries::DrawSides(bool farPass) {
    TCustomAxisPanel* panel = PanelOfSurfaceSeries(*this);
    if (!panel) return;
    TCanvas3D& c = panel->Canvas3D();
    TEntityScope entity(c, "Sides", nullptr, c.SupportsEntities);
    c.SelectPen(*sideLines_);
    // clDefault stands for the owner's colour: the series'.
    const TColor sideColor = sideBrush_->GetColor() == clDefault ? GetSeriesColor() : sideBrush_->GetColor();
    c.SelectBrushWithColor(*sideBrush_, sideColor);
    const int nx = GetNumXValues(), nz = GetNumZValues();
    const TChartAxis* horiz = HorizAxisRef();
    const bool hInverted = horiz && horiz->GetInverted();
    const TChartAxis* depth = DepthAxisRef();
    const bool dInverted = depth && depth->GetInverted();
    // An inverted axis puts the last column at the left: with 5 columns, left is 5 and right is 1.
    // The rows are mapped the same way between back and front.
    const int leftColumn = hInverted ? nx : 1;
    const int rightColumn = hInverted ? 1 : nx;
    const int backRow = dInverted ? 1 : nz;
    const int frontRow = dInverted ? nz : 1;
    const bool leftNear = SideSeenFromBehind(*panel, panel->PlotRect.Left);
    // Both walls are tested with the same corner order but face opposite ways, hence the negation.
    const bool rightNear = !SideSeenFromBehind(*panel, panel->PlotRect.Right);
    const bool backNear = DepthPlaneFacing(DepthEnd());
    const bool frontNear = !DepthPlaneFacing(0);
    if (leftNear != farPass) DrawSideEdge(true, leftColumn);
    if (rightNear != farPass) DrawSideEdge(true, rightColumn);
    if (backNear != farPass) DrawSideEdge(false, backRow);
    if (frontNear != farPass) {
        DrawSideEdge(false, frontRow);
        // The right end of the front wall gets one more vertical line from its node to the foot,
        // solid whatever the style of SideLines.
        const int last = GridIndexAt(hInverted ? 1 : nx, frontRow);
        if (last >= 0) {
            const TChartAxis* vert = VertAxisRef();
            const bool inverted = vert && vert->GetInverted();
            const int y0 = ScreenYOfValue(inverted ? YValues().LargestValue() : YValues().SmallestValue());
            const TPoint p = ScreenPointOf(last);
            c.Pen().SetStyle(psSolid);
            c.VerticalLineAtDepth(p.X, p.Y, y0, CalcZPos(last));
        }
    }
}

// ---- the point under the mouse -------------------------------------------------------------
int TSurfaceSeries::PointIndexAt(int x, int y) {
    TCustomAxisPanel* panel = PanelOfSurfaceSeries(*this);
    if (PointCount() == 0 || !panel) return -1;
    TCanvas3D& c = panel->Canvas3D();
    const TDrawOrder o = DrawOrder();
    // Near cells first: the row walk and its step reversed.
    const int nz = GetNumZValues();
    int zStart = 1, zEnd = nz - 1, zStep = 1;
    // Covers the same cells as the drawing from the other end: drawn from 1 to nz - 1 reaching
    // forward, they are tested from nz down to 2 reaching back.
    if (Dz == 1) {
        zStart = nz;
        zEnd = 2;
        zStep = -1;
    }
    // Has to follow the reversed walk, or the cell at row nz would reach for row nz + 1. The next
    // DrawOrder sets it again.
    Dz = zStep;
    const TPoint at{x, y};
    for (int cx = o.XStart; o.XStep > 0 ? cx <= o.XEnd : cx >= o.XEnd; cx += o.XStep)
        for (int cz = zStart; zStep > 0 ? cz <= zEnd : cz >= zEnd; cz += zStep) {
            if (!CellCorners(cx, cz)) continue;
            TPoint p[4];
            for (int k = 0; k < 4; ++k) p[k] = c.ProjectPoint(ScreenPointOf(Corner[k]), CalcZPos(Corner[k]));
            if (IsPointInPolygon(at, p)) return Corner[0];
        }
    return -1;
}

// ---- gallery -------------------------------------------------------------------------------
void TSurfaceSeries::AddGallerySubTypes(const TGallerySubTypeCallback& add) {
    // The order matters: ApplyGallerySubType knows the entries by position. Wireframe is handled
    // as 2, so the base has to contribute exactly entries 0 and 1.
    TCustom3DGridSeries::AddGallerySubTypes(add);
    add("Wireframe");
    add("Dot Frame");
    add("Sides");
    add("No Border");
}

void TSurfaceSeries::ApplyGallerySubType(int index) {
    switch (index) {
        case 2: SetWireFrame(true); break;
        case 3: SetDotFrame(true); break;
        // A solid brush is enough to make SidesVisible true.
        case 4: sideBrush_->SetStyle(bsSolid); break;
        case 5: Pen().SetVisible(false); break;
        default: TCustom3DGridSeries::ApplyGallerySubType(index);
    }
}

void TSurfaceSeries::SetupAsGalleryThumbnail(bool coloredPalette, int index) {
    TCustom3DGridSeries::SetupAsGalleryThumbnail(coloredPalette, index);
    SetSampleFilling(true);
    FillGrid(10, 10);
}

// ---- water fall ----------------------------------------------------------------------------
TWaterFallSeries::TWaterFallSeries(TComponent* owner) : TSurfaceSeries(owner) { SetWaterFall(true); }

void TWaterFallSeries::Assign(const TPersistent& source) {
    TSurfaceSeries::Assign(source);
    // Needed after the base call, which clears the mode when it copies from a surface.
    SetWaterFall(true);
}

void TWaterFallSeries::AddGallerySubTypes(const TGallerySubTypeCallback& add) {
    TSurfaceSeries::AddGallerySubTypes(add);
    add("No Lines");
}

void TWaterFallSeries::ApplyGallerySubType(int index) {
    // No Lines follows the two base entries and the four of the surface, which makes it 6.
    if (index == 6) WaterLines().SetVisible(false);
    else TSurfaceSeries::ApplyGallerySubType(index);
}

void TWaterFallSeries::ApplyGalleryView(bool is3D) {
    TSurfaceSeries::ApplyGalleryView(is3D);
    if (auto* panel = dynamic_cast<TCustomAxisPanel*>(ParentChart())) panel->SetView3D(is3D);
}

}  // namespace qmx
