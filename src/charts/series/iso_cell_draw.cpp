/*
 * Turns the band polygons and cut lines of one grid cell into canvas calls. The cell is cut by
 * value in CutCellIntoBands, each resulting vertex is then placed between the screen corners, and
 * the fills go out before the cut lines so that no later band covers a line. The canvas pen and
 * brush are changed on the way and not put back.
 */
#include "charts/series/iso_cell_draw_p.h"

#include <vector>

#include "platform/graphics/colors.h"

namespace qmx {

TPoint3D IsoVertexOnScreen(const TIsoVertex& v, const std::array<TIsoScreenCorner, 4>& corners,
                           const TIsoCellStyle& style) {
    if (v.IsCorner()) {
        const TIsoScreenCorner& c = corners[static_cast<size_t>(v.Corner)];
        return {c.X, c.Y, c.Z};
    }
    const TIsoScreenCorner& a = corners[static_cast<size_t>(v.From)];
    const TIsoScreenCorner& b = corners[static_cast<size_t>(v.To)];
    TPoint3D p;
    // From is the corner below the level, so two cells sharing an edge round from the same end and
    // meet on one pixel: from 10 to 21 at T 0.5 gives 10 + 6 = 16, while the other direction would
    // give 21 - 6 = 15.
    p.X = a.X + RoundHalfEven(v.T * (b.X - a.X));
    if (style.Is3D) {
        p.Z = a.Z + RoundHalfEven(v.T * (b.Z - a.Z));
        const double level = style.Levels[static_cast<size_t>(v.Level)];
        p.Y = style.HeightOfLevel ? style.HeightOfLevel(level) : a.Y + RoundHalfEven(v.T * (b.Y - a.Y));
    } else {
        p.Y = a.Y + RoundHalfEven(v.T * (b.Y - a.Y));
    }
    return p;
}

void FillIsoCell(TCanvas3D& canvas, const std::array<TIsoScreenCorner, 4>& corners, const TIsoCellStyle& style) {
    const std::array<double, 4> values = {corners[0].Value, corners[1].Value, corners[2].Value, corners[3].Value};
    // A polygon's Band indexes Colors, so Colors needs an entry for every level.
    const TIsoCellBands bands = CutCellIntoBands(values, style.Levels);
    if (bands.Polygons.empty()) return;
    canvas.Pen().SetStyle(psClear);
    const TBrushStyle brushStyle = canvas.Brush().GetStyle() == bsClear ? bsSolid : canvas.Brush().GetStyle();
    std::vector<TPoint3D> pts3;
    std::vector<TPoint> pts2;
    for (const TIsoBandPolygon& poly : bands.Polygons) {
        const TColor color = style.Colors[static_cast<size_t>(poly.Band)];
        if (color == clNone) continue;
        canvas.Brush().SetStyle(brushStyle);
        canvas.Brush().SetColor(color);
        pts3.clear();
        pts2.clear();
        for (const TIsoVertex& v : poly.Vertices) {
            const TPoint3D p = IsoVertexOnScreen(v, corners, style);
            pts3.push_back(p);
            pts2.push_back({p.X, p.Y});
        }
        if (style.Is3D) canvas.PolygonXYZ(pts3);
        else canvas.Polygon(pts2);
    }
    if (!style.BandPen || style.BandPen->GetStyle() == psClear) return;
    canvas.SelectPen(*style.BandPen);
    for (const TIsoCut& cut : bands.Cuts) {
        const TPoint3D a = IsoVertexOnScreen(cut.A, corners, style);
        const TPoint3D b = IsoVertexOnScreen(cut.B, corners, style);
        if (style.Is3D) {
            canvas.MoveToXYZ(a.X, a.Y, a.Z);
            canvas.LineToXYZ(b.X, b.Y, b.Z);
        } else {
            canvas.MoveTo(a.X, a.Y);
            canvas.LineTo(b.X, b.Y);
        }
    }
    // Leaves the pen clear; a caller that needs its pen selects it again.
    canvas.Pen().SetStyle(psClear);
}

}  // namespace qmx
