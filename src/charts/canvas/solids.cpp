// Solids of the chart canvas: boxes, cylinders and cones, pyramids, cut
// pyramids, 3D pie slices, arrows and triangles. No depth buffer: faces are
// drawn far first or skipped by their back-face test.
#include "charts/canvas/canvas.h"
#include "charts/canvas/canvas3d_p.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "platform/graphics/colors.h"

namespace qmx {

namespace {
// Breaks solids into flat faces: corners are worked out in chart coordinates, projected to screen
// points and passed to the canvas's polygon and plane routines in paint order. The methods share
// canvas state: the stored plane plane_, overwritten from face to face, and the brush, whose
// colour darkening changes. Code that darkens therefore reads its base colour once, before the
// first change, and draws plain faces ahead of dark ones or, as the pie does, puts the colours
// back first. CalcArrowPolygon draws nothing; DrawArrow depends on the order of the points it
// returns.
constexpr int kSideDarkening = 128;
constexpr int kTopDarkening = 64;
constexpr int kConeSides = 16;

// Colour that darkening starts from: the brush colour, or the pattern's
// gap colour for a hatched brush.
TColor FaceColor(TPlotCanvas& c) { return c.Brush().GetStyle() == bsSolid ? c.Brush().GetColor() : c.GetBackColor(); }

// The sign tells which way round the three points run on screen; 0 means a face seen edge on,
// which both strict tests below reject. Differences are widened before multiplying, as 100000 *
// 100000 no longer fits 32 bits.
int64_t Cross(const TPoint& a, const TPoint& b, const TPoint& c) {
    // (a - b) x (c - b) in the orientation used by the stored-plane tests.
    return static_cast<int64_t>(a.X - b.X) * (c.Y - b.Y) - static_cast<int64_t>(c.X - b.X) * (a.Y - b.Y);
}
}  // namespace

// Only faces turned to the viewer are drawn, and on a convex box those do not cover one another.
// The front or back face still has to come first, while the brush has its undarkened colour.
void TPlotCanvas3D::DrawCube(int l, int r, int t, int b, int z0, int z1, bool darkSides) {
    // A clear brush hides nothing, so all faces are drawn and the sign tests are bypassed.
    const bool clear = Brush().GetStyle() == bsClear;
    const TColor face = FaceColor(*this);
    auto p = [&](int x, int y, int z) { return ProjectToScreen(x, y, z); };
    auto w = [&] { return Cross(plane_.P[3], plane_.P[2], plane_.P[1]); };
    const TPoint A = p(l, t, z0), B = p(r, t, z0), G = p(r, b, z0), D = p(r, t, z1);
    // Front, or the back face when the front looks away.
    StorePlane(A, B, G, p(l, b, z0));
    // Unrotated with l=0, r=10, t=0, b=10 the test gives (0-10)*(0-10) - 0 = 100, so the front is
    // drawn.
    if (clear || w() > 0) {
        DrawStoredPlane();
    } else {
        StorePlane(p(l, t, z1), p(r, t, z1), p(r, b, z1), p(l, b, z1));
        DrawStoredPlane();
    }
    // Right side.
    StorePlane(B, D, p(r, b, z1), G);
    // Positive when the far edge (z1) appears to the right of the near edge, given t above b.
    if (clear || w() > 0) {
        if (darkSides) SetDarkerBrushColor(face, kSideDarkening);
        DrawStoredPlane();
    }
    // Left side.
    StorePlane(A, p(l, t, z1), p(l, b, z1), p(l, b, z0));
    {
        // The same cross product taken at corner 0 instead of 2: positive when the far edge
        // appears to the left of the near one.
        const int64_t v = clear
            ? 1
            : static_cast<int64_t>(plane_.P[3].X - plane_.P[0].X) * (plane_.P[1].Y - plane_.P[0].Y) -
                static_cast<int64_t>(plane_.P[1].X - plane_.P[0].X) * (plane_.P[3].Y - plane_.P[0].Y);
        if (v > 0) {
            if (darkSides) SetDarkerBrushColor(face, kSideDarkening);
            DrawStoredPlane();
        }
    }
    // Top.
    StorePlane(A, B, D, p(l, t, z1));
    {
        // Uses the named corners A, B and D: positive when the far edge D lies higher on screen
        // than B.
        const int64_t v = static_cast<int64_t>(D.Y - B.Y) * (A.X - B.X) - static_cast<int64_t>(D.X - B.X) * (A.Y - B.Y);
        if (clear || v > 0) {
            if (darkSides) SetDarkerBrushColor(face, kTopDarkening);
            DrawStoredPlane();
        }
    }
    // Bottom.
    StorePlane(p(l, b, z0), p(l, b, z1), p(r, b, z1), G);
    // These corners run the opposite way round to the front's, so here a negative value means
    // visible: the far edge lies lower on screen than the near one.
    if (clear || w() < 0) {
        if (darkSides) SetDarkerBrushColor(face, kTopDarkening);
        DrawStoredPlane();
    }
}

// Approximates the round body with flat sides between a base ring and a top ring whose radii are
// percent of the base: 100 gives a cylinder, 0 a pointed cone. A vertical body has its base at b
// and top at t, a horizontal one its base at l and top at r.
void TPlotCanvas3D::DrawConeWithSides(bool vertical, int l, int t, int r, int b, int z0, int z1, bool darkSides,
                                      int percent, int sides) {
    // Fewer than three sides would enclose no volume.
    const int n = std::max(3, sides);
    const TColor face = FaceColor(*this);
    const int rz = (z1 - z0) / 2, cz = (z0 + z1) / 2;
    int rad, centre, h;
    if (vertical) {
        rad = (r - l) / 2;
        centre = (l + r) / 2;
        h = b - t;
    } else {
        rad = (b - t) / 2;
        centre = (t + b) / 2;
        h = r - l;
    }
    // Both radii shrink alike: a radius of 50 at 40 percent becomes 20; at 0 percent all top
    // points fall on the axis.
    const int trad = RoundHalfEven(rad * percent * 0.01), trz = RoundHalfEven(rz * percent * 0.01);
    std::vector<TPoint> top(static_cast<size_t>(n)), base(static_cast<size_t>(n));
    std::vector<int> topAcross(static_cast<size_t>(n)), topDepth(static_cast<size_t>(n));
    // The first side starts a quarter turn before the front (16 sides: 4).
    const int start = n * (vertical ? 3 : 4) / kConeSides;
    for (int k = 0; k < n; ++k) {
        // Angle 0 is the point nearest the viewer, at depth cz - rz. With 16 vertical sides start
        // is 3, so k = 0 lies at -67.5 degrees and k = 3 at 0.
        const double th = (k - start) * 2 * std::numbers::pi / n;
        const int across = RoundHalfEven(std::sin(th) * rad) + centre;
        const int depth = cz - RoundHalfEven(std::cos(th) * rz);
        const int tAcross = RoundHalfEven(std::sin(th) * trad) + centre;
        const int tDepth = cz - RoundHalfEven(std::cos(th) * trz);
        topAcross[k] = tAcross;
        topDepth[k] = tDepth;
        if (vertical) {
            base[k] = ProjectToScreen(across, t + h, depth);
            top[k] = ProjectToScreen(tAcross, t, tDepth);
        } else {
            base[k] = ProjectToScreen(l, across, depth);
            top[k] = ProjectToScreen(r, tAcross, tDepth);
        }
    }
    for (int k = 1; k <= n; ++k) {
        // The remainder joins the last side back to point 0, closing the ring.
        const size_t a = static_cast<size_t>(k - 1), c = static_cast<size_t>(k % n);
        const TPoint q[4] = {top[a], base[a], base[c], top[c]};
        if (!IsBackFace(q[0], q[1], q[2])) {
            // Shading grows by 8 per side: of 16 sides the first gets 0 and the fifteenth 112. The
            // closing side sets no shade and takes over the brush as it stands.
            if (darkSides && k < n) SetDarkerBrushColor(face, 8 * (k - 1));
            Polygon(q);
        }
    }
    if (darkSides) SetDarkerBrushColor(face, kTopDarkening);
    // Probes a small triangle in the plane x = 0 to learn which end of a horizontal body faces the
    // viewer; a vertical body gets its top ring regardless.
    const bool leftAway = !IsBackFace(ProjectToScreen(0, 0, 0), ProjectToScreen(0, 10, 0), ProjectToScreen(0, 10, 10));
    if (vertical || leftAway) {
        Polygon(top);
    } else {
        const double f = percent == 0 ? 1.0 : 100.0 / percent;
        std::vector<TPoint> ring(static_cast<size_t>(n));
        for (size_t k = 0; k < ring.size(); ++k)
            ring[k] = ProjectToScreen(l, RoundHalfEven(topAcross[k] * f), RoundHalfEven(topDepth[k] * f));
        Polygon(ring);
    }
}

// The base lies at b (vertical) or l (horizontal) and the apex at t or r, above the middle of the
// base. Either order of the two is allowed, so the pyramid may point the other way.
void TPlotCanvas3D::DrawPyramid(bool vertical, int l, int t, int r, int b, int z0, int z1, bool darkSides) {
    const TColor face = FaceColor(*this);
    const int zc = (z0 + z1) / 2;
    auto p = [&](int x, int y, int z) { return ProjectToScreen(x, y, z); };
    auto tri = [&](const TPoint& a, const TPoint& c, const TPoint& d) {
        const TPoint q[3] = {a, c, d};
        Polygon(q);
    };
    if (vertical) {
        const TPoint LF = p(l, b, z0), RF = p(r, b, z0), LB = p(l, b, z1), RB = p(r, b, z1);
        const TPoint A = p((l + r) / 2, t, zc);
        // Pointing the other way mirrors the winding of the faces, so each back-face result is
        // compared with this flag instead of being used directly.
        const bool up = t < b;
        // With no height the side faces collapse and only the base can be drawn.
        if (t != b) {
            tri(LF, RF, A);
            if (IsBackFace(LF, A, LB) != up) tri(LF, A, LB);
            if (darkSides) SetDarkerBrushColor(face, kSideDarkening);
            // The right side is wound as the mirror image of the left one, hence the inverted
            // comparison.
            if (IsBackFace(RF, A, RB) != !up) tri(RF, A, RB);
            if (up && IsBackFace(A, LB, RB)) tri(A, LB, RB);
        }
        if (IsBackFace(LF, RF, LB) != !up) {
            if (darkSides) SetDarkerBrushColor(face, kTopDarkening);
            HorizontalPlane(l, b, r, z0, z1);
        }
    } else {
        const TPoint TF = p(l, t, z0), BF = p(l, b, z0), TB = p(l, t, z1), BB = p(l, b, z1);
        const TPoint A = p(r, (t + b) / 2, zc);
        const bool up = l < r;
        if (l != r) {
            tri(TF, BF, A);
            // Drawn before the brush is darkened, so the far side keeps the same colour as the
            // near one.
            if (IsBackFace(TB, A, BB) != up) tri(TB, A, BB);
            if (darkSides) SetDarkerBrushColor(face, kTopDarkening);
            if (IsBackFace(TF, A, TB) != up) tri(TF, A, TB);
            if (IsBackFace(BB, A, BF) != up) tri(BB, A, BF);
        }
        if (IsBackFace(TF, BF, TB) != !up) {
            if (darkSides) SetDarkerBrushColor(face, kSideDarkening);
            SidePlane(l, t, b, z0, z1);
        }
    }
}

// The rectangle and z0..z1 give the base at b; w and d are half the width and half the depth of
// the cut top at t, centred over the base. Both may be upside down (t > b).
void TPlotCanvas3D::DrawPyramidFrustum(const TRect& rc, int z0, int z1, int w, int d) {
    const int l = rc.Left, t = rc.Top, r = rc.Right, b = rc.Bottom;
    const int cx = (l + r) / 2, cz = (z0 + z1) / 2;
    auto bottom = [&] { HorizontalPlane(l, b, r, z0, z1); };
    auto topRect = [&] {
        if (w != 0) HorizontalPlane(cx - w, t, cx + w, cz - d, cz + d);
    };
    // a is the depth of the edge at t, bz that of the edge at b. With z0=0, z1=20, d=5 the rear
    // face gets 15 and 20, the front face 5 and 0; they slope opposite ways, so the back-face
    // result is read in opposite senses.
    auto depthFace = [&](int a, int bz) {
        const bool k = IsBackFace(ProjectToScreen(cx + w, t, a), ProjectToScreen(r, b, bz), ProjectToScreen(l, b, bz));
        bool draw;
        if (t < b) draw = (1 <= a && a < bz) ? !k : k;
        else if (t > b) draw = bz >= a ? k : !k;
        else draw = k;
        if (draw) PlaneXYZFloat(TPoint{cx - w, t}, TPoint{cx + w, t}, TPoint{r, b}, TPoint{l, b}, a, bz);
    };
    // a is the x of the base edge, h that of the top edge; which one is larger tells the left
    // slope from the right one.
    auto sideFace = [&](int a, int h) {
        StorePlane(ProjectToScreen(h, t, cz - d), ProjectToScreen(h, t, cz + d), ProjectToScreen(a, b, z1),
                   ProjectToScreen(a, b, z0));
        const bool k = IsBackFace(plane_.P[3], plane_.P[2], plane_.P[1]);
        bool draw;
        if (t < b) draw = h >= a ? k : !k;
        else if (t > b) draw = a >= h ? k : !k;
        else draw = k;
        if (draw) DrawStoredPlane();
    };
    // The end lower on screen goes first and the other last, so the sloping faces are painted
    // between them.
    if (t < b) bottom();
    else topRect();
    if (w != 0 || z0 != z1) {
        depthFace(cz + d, z1);
        sideFace(l, cx - w);
        depthFace(cz - d, z0);
        sideFace(r, cx + w);
    } else {
        depthFace(cz + d, z1);
    }
    if (t < b) topRect();
    else bottom();
}

std::vector<TPoint> CalcArrowPolygon(TCanvas3D& canvas, const TPoint& F, const TPoint& T, int hw, int hh, int z,
                                     double bp) {
    // dy is taken upwards, against the screen's y axis, so sn and cs are the sine and cosine of
    // the arrow's angle as seen.
    const double dx = T.X - F.X, dy = F.Y - T.Y;
    const double L = std::hypot(dx, dy);
    // Also protects the divisions by L below.
    if (L <= 0) return {};
    const double sn = dy / L, cs = dx / L;
    // Coordinate along the arrow's axis; v is the one across it, equal for both ends because they
    // lie on the axis. The outline is built in these axes and turned back by the lambda below.
    auto u = [&](const TPoint& p) { return p.X * cs - p.Y * sn; };
    const double v = sn * T.X + cs * T.Y;
    // The head is never longer than the arrow: hh 30 on a length of 20 gives a head of 20 and no
    // body.
    const double h = std::min<double>(hh, RoundHalfEven(L));
    // Half the body width: percent and halving in one factor, so hw 20 at 50 percent gives 5, a
    // body 10 wide.
    const double bw = hw * bp * 0.005;
    auto back = [&](double uu, double ww) {
        return canvas.ProjectToScreen(RoundHalfEven(uu * cs + ww * sn), RoundHalfEven(-uu * sn + ww * cs), z);
    };
    const double uT = u(T) - h;
    // Order matters to DrawArrow: index 4 is the tip, 3 and 5 the outer corners of the head. From
    // (0,0) to (100,0) with hw 20, hh 30, bp 50: (0,5), (0,-5), (70,-5), (70,-10), (100,0),
    // (70,10), (70,5), before projection.
    return {back(u(F), v + bw),
            back(u(F), v - bw),
            back(uT, v - bw),
            back(uT, v - hw / 2.0),
            canvas.ProjectToScreen(T.X, T.Y, z),
            back(uT, v + hw / 2.0),
            back(uT, v + bw)};
}

void TPlotCanvas3D::DrawArrow(bool filled, const TPoint& from, const TPoint& to, int hw, int hh, int z, double bp) {
    const std::vector<TPoint> p = CalcArrowPolygon(*this, from, to, hw, hh, z, bp);
    if (p.empty()) return;
    if (filled) {
        Polygon(p);
    } else {
        const TPoint f = ProjectToScreen(from.X, from.Y, z);
        // Unfilled, the arrow is a shaft to the tip plus two strokes to the head corners; the body
        // width plays no part.
        Line(f.X, f.Y, p[4].X, p[4].Y);
        LineTo(p[5].X, p[5].Y);
        Line(p[4].X, p[4].Y, p[3].X, p[3].Y);
    }
}

void TPlotCanvas3D::TriangleXYZ(const TPoint3D& a, const TPoint3D& b, const TPoint3D& c, TColor color) {
    const TPoint q[3] = {ProjectToScreen(a.X, a.Y, a.Z), ProjectToScreen(b.X, b.Y, b.Z),
                         ProjectToScreen(c.X, c.Y, c.Z)};
    // With a clear brush the colour passed in is ignored and the brush left alone.
    if (Brush().GetStyle() != bsClear) Brush().SetColor(color);
    Polygon(q);
}

void TPlotCanvas3D::TriangleAtDepth(const TPoint& a, const TPoint& b, const TPoint& c, int z) {
    const TPoint q[3] = {ProjectPoint(a, z), ProjectPoint(b, z), ProjectPoint(c, z)};
    Polygon(q);
}

// The source is asked for triangles 1 to count, in paint order. Blending is finished triangle by
// triangle, so overlapping ones show through each other.
void TPlotCanvas3D::DrawTriangles(int count, int transparency, const TTriangleSource& source) {
    std::unique_ptr<IPlotBlend> blend;
    if (transparency > 0) blend = BeginBlending(TRect{}, transparency);
    for (int i = 1; i <= count; ++i) {
        TPoint3D a, b, c;
        TColor col = 0;
        source(i, a, b, c, col);
        if (blend) {
            const TPoint q[3] = {ProjectToScreen(a.X, a.Y, a.Z), ProjectToScreen(b.X, b.Y, b.Z),
                                 ProjectToScreen(c.X, c.Y, c.Z)};
            // The rectangle has to be set before the triangle is drawn, as each one covers a
            // different area.
            blend->SetRectangle(CalcPointsBoundsRect(q, 3));
        }
        TriangleXYZ(a, b, c, col);
        if (blend) blend->Finish(transparency);
    }
}

// A slice lying flat: its top ellipse around (cx, cy), its bottom ellipse the
// same moved down by the thickness, every point projected at that depth. The
// walls and end caps go far first, in an order chosen from where the end
// points lie; the top face (or, when transparent, the bottom face) is drawn
// alone, so the slice needs no depth buffer.
void TPlotCanvas3D::DrawPie3D(int cx, int cy, int rx, int ry, int z0, int z1, double startRad, double endRad,
                              bool darkSides, bool drawEndCaps, int donutPercent, int bevelPercent, int transparency) {
    const double sDeg = startRad * 180 / std::numbers::pi, eDeg = endRad * 180 / std::numbers::pi;
    // Out-of-range angles would make the whole-degree loops run away.
    if (!std::isfinite(sDeg) || !std::isfinite(eDeg) || std::abs(sDeg) > 1e9 || std::abs(eDeg) > 1e9) return;
    // Whole degrees from here on; the 1e9 limit above also keeps these values and the later sums
    // within int.
    int s = RoundHalfEven(sDeg), e = RoundHalfEven(eDeg);
    // Start within one turn and the end at most one turn after it, so the
    // wall pieces below see the angles they are cut for.
    const int turns = (s >= 0 ? s : s - 359) / 360;
    // Example: -90 to -30 gives turns = -1 and becomes 270 to 330. An end before its start is
    // raised by a turn, so 350 to 10 becomes 350 to 370.
    s -= 360 * turns;
    e -= 360 * turns;
    while (e < s) e += 360;
    if (e - s > 360) e = s + 360;
    const int span = e - s;

    const int t = z1 - z0;
    const bool transparent = transparency > 0;
    const bool donut = donutPercent > 0;
    const bool bevel = bevelPercent > 0;
    auto down = [](const TRect& r, int by) { return TRect{r.Left, r.Top + by, r.Right, r.Bottom + by}; };
    auto around = [&](int hx, int hy) { return TRect{cx - hx, cy - hy, cx + hx, cy + hy}; };
    const TRect topR = around(rx, ry), botR = down(topR, t);
    const TRect inTop = around(RoundHalfEven(donutPercent * rx * 0.01), RoundHalfEven(donutPercent * ry * 0.01));
    const TRect inBot = down(inTop, t);
    // Bevel: the top face shrinks and the outer wall starts from the full
    // ellipse lowered by the bevel depth.
    TRect faceR = topR, wallR = topR;
    if (bevel) {
        const double j = bevelPercent * t * 0.01;
        // With t 20 and 25 percent, j is 5: a radius of 100 shrinks to 95 and the wall starts 5
        // lower. The limit of 0 stops a deep bevel from turning the face inside out.
        faceR = around(std::max(0, RoundHalfEven(rx - j)), std::max(0, RoundHalfEven(ry - j)));
        wallR = down(topR, RoundHalfEven(j));
    }

    auto pt = [&](const TRect& r, int deg) { return PointOnEllipse(*this, r, deg, t); };
    // Adds one point per degree, both ends included, running backwards when a > b; that lets an
    // outer arc and a reversed inner arc form one closed outline.
    auto ring = [&](std::vector<TPoint>& v, const TRect& r, int a, int b) {
        if (a <= b)
            for (int d = a; d <= b; ++d) v.push_back(pt(r, d));
        else
            for (int d = a; d >= b; --d) v.push_back(pt(r, d));
    };
    const TPoint topC = ProjectToScreen(cx, cy, t), botC = ProjectToScreen(cx, cy + t, t);
    const TPoint ts = pt(topR, s), te = pt(topR, e);
    auto above = [&](const TPoint& p) { return p.Y < topC.Y; };
    auto below = [&](const TPoint& p) { return p.Y > topC.Y; };

    std::optional<TBlendGuard> blend;
    if (transparent) {
        // The slice is drawn projected: blend over the projected rectangle.
        const TPoint q[4] = {ProjectToScreen(topR.Left, topR.Top, t), ProjectToScreen(topR.Right, topR.Top, t),
                             ProjectToScreen(topR.Right, botR.Bottom, t), ProjectToScreen(topR.Left, botR.Bottom, t)};
        blend.emplace(*this, CalcPointsBoundsRect(q, 4), transparency);
    }

    // A face between an arc (a..b) of one ellipse and, going back, the inner
    // arc or the centre.
    auto face = [&](const TRect& outer, const TRect& inner, const TPoint& centre) {
        std::vector<TPoint> v;
        if (donut) {
            ring(v, outer, s, e);
            ring(v, inner, e, s);
        } else {
            v.push_back(centre);
            ring(v, outer, s, e);
            v.push_back(centre);
        }
        Polygon(v);
    };
    if (transparent) face(botR, inBot, botC);

    const TColor faceColor = FaceColor(*this);
    const TColor penColor = Pen().GetColor();
    // An outline in the fill colour is meant to be unseen, so it has to follow the darkened fill.
    const bool darkPen = darkSides && penColor == faceColor;
    if (darkSides) {
        SetDarkerBrushColor(faceColor, 32);
        if (darkPen) Pen().SetColor(DarkenColor(faceColor, 32));
    }

    auto innerWall = [&] {
        if (!donut) return;
        // Both ends below the centre and less than half a turn: the slice lies in the near half,
        // where the inner wall faces away from the viewer.
        if (!transparent && below(ts) && below(te) && span < 180) return;
        std::vector<TPoint> v;
        ring(v, inTop, s, e);
        ring(v, inBot, e, s);
        Polygon(v);
    };
    const bool caps = span < 360 && (drawEndCaps || transparent);
    auto cap = [&](int a) {
        if (!caps) return;
        std::vector<TPoint> v{donut ? pt(inTop, a) : topC};
        if (bevel) v.push_back(pt(faceR, a));
        v.push_back(pt(wallR, a));
        v.push_back(pt(botR, a));
        v.push_back(donut ? pt(inBot, a) : botC);
        Polygon(v);
    };
    // One piece of the outer wall, from a up to b (degrees within one turn).
    auto piece = [&](int a, int b) {
        std::vector<TPoint> v;
        if (a > b) return;
        ring(v, wallR, a, b);
        ring(v, botR, b, a);
        Polygon(v);
    };
    // 360 stays 360 and is not turned into 0; otherwise a piece ending there would have its end
    // before its start and be dropped.
    auto norm = [](int a) {
        while (a > 360) a -= 360;
        while (a < 0) a += 360;
        return a;
    };
    auto outerWall = [&] {
        // Degrees 0 to 180 are treated as the far half, above the centre, and 180 to 360 as the
        // near half. Far pieces are mostly drawn just for transparent slices: 200 to 400 gives
        // 200..360, plus 0..40 when transparent.
        const bool sA = above(ts), sB = below(ts), eA = above(te), eB = below(te);
        if (!transparent && sA && eA && span < 180) {
            // Seen from above only: the wall is hidden behind the top face.
        } else if (sB && eA) {
            if (transparent) piece(0, norm(e));
            if (s > 0) piece(norm(s), 360);
        } else if (sA && eB) {
            if (transparent) piece(norm(s), 180);
            piece(180, norm(e));
        } else if (sB && eB && span > 180) {
            piece(0, 180);
            piece(180, norm(e));
            if (s > 0) piece(norm(s), 360);
        } else if (e <= 360) {
            piece(s, e);
        } else {
            // The slice passes 0 degrees: one piece per half ellipse, as
            // normalising both ends would leave the end before the start.
            for (int a = s; a < e;) {
                // Cuts at multiples of 180: for 100 to 440 the pieces are 100..180, 180..360 and,
                // shifted back a turn, 0..80.
                const int b = std::min(e, (a / 180 + 1) * 180);
                const int shift = a >= 360 ? 360 : 0;
                piece(a - shift, b - shift);
                a = b;
            }
        }
        // The sloping band is drawn even when the wall below it was skipped.
        if (bevel) {
            std::vector<TPoint> v;
            ring(v, faceR, s, e);
            ring(v, wallR, e, s);
            Polygon(v);
        }
    };

    enum Wall { kInner, kStart, kEnd, kOuter };
    auto draw = [&](std::initializer_list<Wall> order) {
        for (Wall w : order) {
            switch (w) {
                case kInner: innerWall(); break;
                case kStart: cap(s); break;
                case kEnd: cap(e); break;
                case kOuter: outerWall(); break;
            }
        }
    };
    const int xc = topC.X, xs = ts.X, xe = te.X;
    // Later walls paint over earlier ones, so the order follows where the ends lie beside the
    // centre. With the start to the left and the end to the right, both caps go before the outer
    // wall.
    if (xc < xe) {
        if (span > 180 || xs < xc) draw({kInner, kStart, kEnd, kOuter});
        else draw({kEnd, kInner, kOuter, kStart});
    } else if (xs < xc) {
        if (span <= 180) draw({kStart, kInner, kOuter, kEnd});
        else draw({kInner, kEnd, kStart, kOuter});
    } else {
        if (span <= 180) draw({kInner, kOuter, kStart, kEnd});
        else draw({kInner, kEnd, kOuter, kStart});
    }

    // Mirrors FaceColor: a solid brush gets its own colour back, a hatched one its gap colour. It
    // must precede the top face, which is drawn undarkened.
    if (darkSides) {
        if (Brush().GetStyle() == bsSolid) Brush().SetColor(faceColor);
        else SetBackColor(faceColor);
        if (darkPen) Pen().SetColor(faceColor);
    }
    if (!transparent) face(faceR, inTop, topC);
}

}  // namespace qmx
