/*
 * Draws a surface whose cells and side walls are split into bands at the palette's levels. With a
 * colour range in use the palette entries are recoloured before any cell is drawn; a cell then
 * gets its corners in pixels and goes to FillIsoCell, while a side wall is sliced here by clipping
 * it between the screen heights of neighbouring levels. The canvas pen carries state from cell to
 * cell: its style on entry decides whether a cell is outlined. The sides object points back to its
 * series for repaints and for the side brush.
 */
#include "charts/series/iso_surface_series_p.h"

#include <algorithm>
#include <vector>

#include "charts/canvas/canvas.h"
#include "charts/engine/chart.h"
#include "charts/series/iso_cell_draw_p.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TSurfaceSides, TPersistent)
    .Obj("Brush", &TSurfaceSides::Brush, &TSurfaceSides::SetBrush).NotStored()
    .Bool("Levels", &TSurfaceSides::GetLevels, &TSurfaceSides::SetLevels).Default(true)
    .Obj("Pen", &TSurfaceSides::Pen, &TSurfaceSides::SetPen)
QMX_END_CLASS()

QMX_BEGIN_CLASS(TIsoSurfaceSeries, TSurfaceSeries)
    .Obj("BandPen", &TIsoSurfaceSeries::BandPen, &TIsoSurfaceSeries::SetBandPen)
    .Obj("Sides", &TIsoSurfaceSeries::Sides, &TIsoSurfaceSeries::SetSides)
    .Bool("UseColorRange", &TCustom3DPaletteSeries::GetUseColorRange, &TCustom3DPaletteSeries::SetUseColorRange)
        .Default(false)
    .Bool("UsePalette", &TCustom3DPaletteSeries::GetUsePalette, &TCustom3DPaletteSeries::SetUsePalette)
        .Default(true)
    .Bool("UseYPosition", &TIsoSurfaceSeries::GetUseYPosition, &TIsoSurfaceSeries::SetUseYPosition)
        .Default(false)
    .Float("YPosition", &TIsoSurfaceSeries::GetYPosition, &TIsoSurfaceSeries::SetYPosition)
QMX_END_CLASS()
// clang-format on

TSurfaceSides::TSurfaceSides(TIsoSurfaceSeries* series) : series_(series) {
    pen_ = std::make_unique<TChartHiddenPen>([this](TObject&) {
        if (series_) series_->Repaint();
    });
}

TSurfaceSides::~TSurfaceSides() = default;

void TSurfaceSides::Assign(const TPersistent& source) {
    const auto* s = dynamic_cast<const TSurfaceSides*>(&source);
    if (!s) {
        TPersistent::Assign(source);
        return;
    }
    // The brush is left out of the copy because it belongs to the series, not to this object.
    levels_ = s->levels_;
    pen_->Assign(*s->pen_);
    if (series_) series_->Repaint();
}

void TSurfaceSides::SetLevels(bool v) {
    if (v == levels_) return;
    levels_ = v;
    if (series_) series_->Repaint();
}

void TSurfaceSides::SetPen(const TChartPen* v) {
    if (v) pen_->Assign(*v);
}

TChartBrush& TSurfaceSides::Brush() const { return series_->SideBrush(); }
void TSurfaceSides::SetBrush(const TChartBrush* v) {
    if (series_) series_->SetSideBrush(v);
}

TIsoSurfaceSeries::TIsoSurfaceSeries(TComponent* owner) : TSurfaceSeries(owner) {
    bandPen_ = std::make_unique<TChartPen>([this](TObject&) { Repaint(); });
    sides_ = std::make_unique<TSurfaceSides>(this);
    // These two are the reverse of the parent's registered defaults and match the ones registered
    // above for this class. The palette itself is built only once there are points.
    SetUseColorRange(false);
    SetUsePalette(true);
    Pen().SetVisible(false);
}

TIsoSurfaceSeries::~TIsoSurfaceSeries() {
    sides_.reset();
    bandPen_.reset();
}

void TIsoSurfaceSeries::Assign(const TPersistent& source) {
    // A source that is some other kind of series leaves the band pen, the sides and the Y position
    // as they are.
    if (const auto* s = dynamic_cast<const TIsoSurfaceSeries*>(&source)) {
        bandPen_->Assign(*s->bandPen_);
        sides_->Assign(*s->sides_);
        useYPosition_ = s->useYPosition_;
        yPosition_ = s->yPosition_;
    }
    TSurfaceSeries::Assign(source);
}

void TIsoSurfaceSeries::SetBandPen(const TChartPen* v) {
    if (v) bandPen_->Assign(*v);
}
void TIsoSurfaceSeries::SetSides(const TSurfaceSides* v) {
    if (v) sides_->Assign(*v);
}

bool TIsoSurfaceSeries::SidesVisible() const { return TSurfaceSeries::SidesVisible() || sides_->Pen().GetVisible(); }

void TIsoSurfaceSeries::DrawVisiblePoints() {
    ISeriesParentChart* chart = ParentChart();
    if (!chart) return;
    const bool true3D = chart->ChartCanvas().IsTrue3DCanvas();
    const bool fast = GetFastBrush();
    // The fast brush is off only while the base class draws on a true 3D canvas; the setting comes
    // back afterwards.
    if (true3D && fast) SetFastBrush(false);
    // DrawCell takes its colours from the palette entries, not from ValueColor, so the range
    // colours must be in the entries before the first cell.
    if (GetUseColorRange()) RecolorPaletteFromRange();
    TSurfaceSeries::DrawVisiblePoints();
    if (true3D && fast) SetFastBrush(true);
}

void TIsoSurfaceSeries::DrawCell(int x, int z) {
    ISeriesParentChart* chart = ParentChart();
    if (!chart || !CellCorners(x, z)) return;
    if (GetStoredPointColor(Corner[0]) != clDefault) {
        TSurfaceSeries::DrawCell(x, z);
        return;
    }
    TCanvas3D& c = chart->ChartCanvas();
    const bool is3D = chart->GetView3D();
    const TChartAxis* vert = VertAxisRef();
    const int flatY = vert ? vert->VertPixelOf(yPosition_) : 0;
    std::array<TIsoScreenCorner, 4> corners;
    double highest = YValueAt(Corner[0]);
    for (int k = 0; k < 4; ++k) {
        const int i = Corner[k];
        TIsoScreenCorner& cc = corners[static_cast<size_t>(k)];
        cc.Value = YValueAt(i);
        highest = std::max(highest, cc.Value);
        cc.X = ScreenXOfPoint(i);
        if (is3D) {
            cc.Y = useYPosition_ ? flatY : ScreenYOfPoint(i);
            cc.Z = CalcZPos(i);
        } else {
            cc.Y = vert ? vert->VertPixelOf(ZValues().GetValueAt(i)) : 0;
        }
    }
    std::vector<double> levels;
    std::vector<TColor> colors;
    for (const TPaletteEntry& e : Palette()) {
        levels.push_back(e.UpToValue);
        colors.push_back(GetUsePalette() ? e.Color : GetSeriesColor());
    }
    TIsoCellStyle style;
    // The style only views these vectors, so they must stay alive and unchanged until FillIsoCell
    // has returned.
    style.Levels = levels;
    style.Colors = colors;
    style.Is3D = is3D;
    // A cut takes its height from the axis rather than from the rounded ends of a cell edge, so
    // neighbouring cells show one level at the same height. The cap keeps a cut from rising above
    // the cell's highest corner.
    style.HeightOfLevel = [&](double level) {
        if (useYPosition_ || !vert) return flatY;
        return vert->VertPixelOf(std::min(level, highest));
    };
    style.BandPen = bandPen_->GetVisible() ? bandPen_.get() : nullptr;
    // Has to be read before FillIsoCell, which can leave the pen clear.
    const bool penVisible = c.Pen().GetStyle() != psClear;
    const TBrushStyle brushStyle = Brush().GetStyle();
    c.Brush().SetStyle(brushStyle);
    if (GetTransparency() > 0 && !c.IsTrue3DCanvas()) {
        std::vector<TPoint> projected;
        for (const auto& cc : corners)
            projected.push_back(is3D ? c.ProjectToScreen(cc.X, cc.Y, cc.Z) : TPoint{cc.X, cc.Y});
        // The guard's scope ends before the outline, so only the fills are blended. Its bounds are
        // in screen pixels, which is why 3D corners are projected first.
        TBlendGuard blend(c, CalcPolygonBounds(projected), GetTransparency());
        FillIsoCell(c, corners, style);
    } else {
        FillIsoCell(c, corners, style);
    }
    if (penVisible) {
        // Outline the cell once more as a plain cell in the series pen.
        c.Brush().SetStyle(bsClear);
        // Besides drawing this outline, the selected pen is what the next cell finds when it
        // checks the pen style.
        c.SelectPen(Pen());
        if (is3D) {
            c.MoveToXYZ(corners[0].X, corners[0].Y, corners[0].Z);
            for (int k : {1, 2, 3, 0}) c.LineToXYZ(corners[k].X, corners[k].Y, corners[k].Z);
        } else {
            const TPoint outline[5] = {{corners[0].X, corners[0].Y},
                                       {corners[1].X, corners[1].Y},
                                       {corners[2].X, corners[2].Y},
                                       {corners[3].X, corners[3].Y},
                                       {corners[0].X, corners[0].Y}};
            c.Polyline(outline);
        }
        c.Brush().SetStyle(brushStyle);
    } else {
        c.Pen().SetStyle(psClear);
    }
}

namespace {

// The part of a polygon between two screen heights (top <= y <= bottom),
// x and depth interpolated along the cut edges.
std::vector<TPoint3D> ClipToSlab(const std::vector<TPoint3D>& poly, double top, double bottom) {
    // Clips against one horizontal line, walking the outline and adding a point wherever an edge
    // changes sides. Screen y grows downwards, so keepBelow keeps the larger y values.
    auto clip = [](const std::vector<TPoint3D>& in, double limit, bool keepBelow) {
        std::vector<TPoint3D> out;
        const size_t n = in.size();
        auto inside = [&](const TPoint3D& p) { return keepBelow ? p.Y >= limit : p.Y <= limit; };
        for (size_t i = 0; i < n; ++i) {
            const TPoint3D& p = in[i];
            const TPoint3D& q = in[(i + 1) % n];
            if (inside(p)) out.push_back(p);
            if (inside(p) != inside(q)) {
                // The ends lie on different sides of the limit, so their heights differ and the
                // division is never by zero. An edge from y 0 to 10 cut at 4 gives t = 0.4.
                const double t = (limit - p.Y) / static_cast<double>(q.Y - p.Y);
                out.push_back(
                    {p.X + RoundHalfEven(t * (q.X - p.X)), RoundHalfEven(limit), p.Z + RoundHalfEven(t * (q.Z - p.Z))});
            }
        }
        return out;
    };
    return clip(clip(poly, top, true), bottom, false);
}

}  // namespace

// Slices the wall from the bottom up. With the bottom at 100, the highest top at 60 and levels at
// 120, 80 and 50, the first level is skipped, the second fills 100 to 80, and the third fills 80
// up to the top and ends the loop. A wall part above the last level stays unfilled.
void TIsoSurfaceSeries::DrawSidePiece(const TPoint& p0, const TPoint& p1, const TPoint& p2, const TPoint& p3, int a,
                                      int b) {
    TCanvas3D& c = ParentChart()->ChartCanvas();
    const TChartAxis* vert = VertAxisRef();
    if (!vert || !sides_->GetLevels() || c.Brush().GetStyle() == bsClear || Palette().empty()) {
        TSurfaceSeries::DrawSidePiece(p0, p1, p2, p3, a, b);
        return;
    }
    // P top, P bottom at depth a; Q bottom, Q top at depth b.
    const std::vector<TPoint3D> piece = {{p0.X, p0.Y, a}, {p1.X, p1.Y, a}, {p2.X, p2.Y, b}, {p3.X, p3.Y, b}};
    const int bottomEdge = std::max(p1.Y, p2.Y);
    const int highestTop = std::min(p0.Y, p3.Y);
    const TPenStyle penStyle = c.Pen().GetStyle();
    const TColor sideColor = c.Brush().GetColor();
    double lower = bottomEdge;
    for (const TPaletteEntry& e : Palette()) {
        const int y = vert->VertPixelOf(e.UpToValue);
        if (y >= lower) continue;  // below the bottom edge or the last slice
        const std::vector<TPoint3D> slice = ClipToSlab(piece, y, lower);
        if (slice.size() >= 3 && e.Color != clNone) {
            c.Pen().SetStyle(psClear);
            c.Brush().SetColor(e.Color);
            c.PolygonXYZ(slice);
        }
        if (y <= highestTop) break;
        if (sides_->Pen().GetVisible()) {
            // A slab of no height leaves just the points where the wall's outline crosses it. They
            // come in outline order, so the first and the last are the two ends of the line.
            const std::vector<TPoint3D> line = ClipToSlab(piece, y - 1, y - 1);
            if (line.size() >= 2) {
                c.SelectPen(sides_->Pen());
                c.MoveToXYZ(line.front().X, line.front().Y, line.front().Z);
                c.LineToXYZ(line.back().X, line.back().Y, line.back().Z);
            }
        }
        lower = y;
    }
    c.Pen().SetStyle(penStyle);
    c.Brush().SetColor(sideColor);
}

void TIsoSurfaceSeries::SetupAsGalleryThumbnail(bool coloredPalette, int index) {
    TSurfaceSeries::SetupAsGalleryThumbnail(coloredPalette, index);
    SetFastBrush(true);
    bandPen_->SetVisible(false);
}

}  // namespace qmx
