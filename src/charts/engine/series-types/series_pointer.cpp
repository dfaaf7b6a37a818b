/*
 * Draws the symbol of a chart point and keeps its settings. A caller sets the canvas up with
 * PrepareCanvas, then calls DrawShape, which lays out a box from the half sizes, paints shadow and
 * emboss, opens a transparency blend, passes the point's colour to the gradients and finally
 * paints the shape of the given style. Flat and 3D output share the same corner arithmetic. The
 * depths come from the owning series through ISeriesPointerOwner and are 0 without an owner.
 */
#include "charts/engine/series.h"

#include <algorithm>

#include "charts/canvas/panel.h"
#include "platform/components/component_stream.h"

namespace qmx {

// clang-format off
QMX_BEGIN_CLASS(TSeriesPointer, TPlotCustomShapeBrushPen)
    .Obj("Brush", &TSeriesPointer::Brush, &TSeriesPointer::SetBrush)
    .Bool("Dark3D", &TSeriesPointer::GetDark3D, &TSeriesPointer::SetDark3D).Default(true)
    .Int("Depth", &TSeriesPointer::GetDepth, &TSeriesPointer::SetDepth).Default(0)
    .Bool("Draw3D", &TSeriesPointer::GetDraw3D, &TSeriesPointer::SetDraw3D).Default(true)
    .Obj("Emboss", &TSeriesPointer::GetEmboss, &TSeriesPointer::SetEmboss)
    .Obj("Gradient", &TSeriesPointer::GetGradient, &TSeriesPointer::SetGradient)
        .Stored([](const TSeriesPointer& p) { return p.Brush().GradientIfAny() != nullptr; })
    .Int("HorizSize", &TSeriesPointer::GetHorizSize, &TSeriesPointer::SetHorizSize).Default(4)
    .Bool("InflateMargins", &TSeriesPointer::GetInflateMargins, &TSeriesPointer::SetInflateMargins)
    .Obj("Pen", &TSeriesPointer::Pen, &TSeriesPointer::SetPen)
    .Obj("Shadow", &TSeriesPointer::GetShadow, &TSeriesPointer::SetShadow)
    .Enum("Style", &TSeriesPointer::GetStyle, &TSeriesPointer::SetStyle)
    .Int("Transparency", &TSeriesPointer::GetTransparency, &TSeriesPointer::SetTransparency).Default(0)
    .Int("VertSize", &TSeriesPointer::GetVertSize, &TSeriesPointer::SetVertSize).Default(4)
    .Bool("Visible", &TSeriesPointer::GetVisible, &TSeriesPointer::SetVisible)
QMX_END_CLASS()
// clang-format on

TSeriesPointer::TSeriesPointer(ISeriesPointerOwner* series) : series_(series) {
    // The owner is asked for its chart during construction, so it must already be able to answer.
    // Without an owner no parent is set here, and DrawPointer paints nothing until one is.
    if (series_) SetParent(series_->PointerChart());
    auto changed = [this](TObject&) { Changed(); };
    emboss_ = std::make_unique<TPlotEmboss>(changed);
    shadow_ = std::make_unique<TPlotShadow>(changed);
    emboss_->SetDefaults(false, emboss_->GetColor(), 3);
    shadow_->SetDefaults(false, shadow_->GetColor(), 3);
}

TSeriesPointer::~TSeriesPointer() = default;

void TSeriesPointer::Assign(const TPersistent& source) {
    // Fields are written directly rather than through Store. The owner series_ is not copied, so
    // the pointer keeps reading the depth band of its own series. A source of another class skips
    // this block and goes straight to the base class.
    if (const auto* s = dynamic_cast<const TSeriesPointer*>(&source)) {
        dark3D_ = s->dark3D_;
        depth_ = s->depth_;
        draw3D_ = s->draw3D_;
        horizSize_ = s->horizSize_;
        inflateMargins_ = s->inflateMargins_;
        emboss_->Assign(*s->emboss_);
        shadow_->Assign(*s->shadow_);
        style_ = s->style_;
        transparency_ = s->transparency_;
        vertSize_ = s->vertSize_;
    }
    TPlotCustomShapeBrushPen::Assign(source);
}

// Sizes are half extents, so the smallest accepted value is 1, which spans x - 1 to x + 1.
void TSeriesPointer::CheckSize(int v) {
    if (v <= 0) throw ChartException("Pointer size must be greater than zero");
}

void TSeriesPointer::SetHorizSize(int v) {
    CheckSize(v);
    Store(horizSize_, v);
}

void TSeriesPointer::SetVertSize(int v) {
    CheckSize(v);
    Store(vertSize_, v);
}

// A bad value throws in the first call, before either size has changed, so the two cannot end up
// half updated.
void TSeriesPointer::SetSize(int v) {
    SetHorizSize(v);
    SetVertSize(v);
}

void TSeriesPointer::SetEmboss(const TPersistent* v) {
    if (v) emboss_->Assign(*v);
}
void TSeriesPointer::SetShadow(const TPersistent* v) {
    if (v) shadow_->Assign(*v);
}
TPersistent* TSeriesPointer::GetGradient() const { return dynamic_cast<TPersistent*>(Brush().GetGradient()); }
// A null, or an object that is not an ICanvasGradient, reaches the brush as null.
void TSeriesPointer::SetGradient(const TPersistent* v) { Brush().SetGradient(dynamic_cast<const ICanvasGradient*>(v)); }

void TSeriesPointer::InflateHorizMargins(int& a, int& b) const {
    if (!GetVisible() || !inflateMargins_) return;
    // The margin is raised to a minimum, not added to, so pointers of several series can share it.
    // With horizSize_ 4, margins of 2 and 9 become 5 and 9.
    a = std::max(a, horizSize_ + 1);
    b = std::max(b, horizSize_ + 1);
}

void TSeriesPointer::InflateVertMargins(int& a, int& b) const {
    if (!GetVisible() || !inflateMargins_) return;
    a = std::max(a, vertSize_ + 1);
    b = std::max(b, vertSize_ + 1);
}

int TSeriesPointer::FrontDepth() const {
    if (!series_) return 0;
    // With a middle of 10 and depth_ 3 the front is 7 and BackDepth gives 13. A depth_ of 0 takes
    // the limits of the series' band instead.
    return depth_ != 0 ? series_->DepthMiddle() - depth_ : series_->DepthStart();
}

int TSeriesPointer::MiddleDepth() const { return series_ ? series_->DepthMiddle() : 0; }

int TSeriesPointer::BackDepth() const {
    if (!series_) return 0;
    return depth_ != 0 ? series_->DepthMiddle() + depth_ : series_->DepthEnd();
}

void TSeriesPointer::PrepareCanvas(TPlotCanvas& canvas, TColor color) const {
    const TChartPen& pen = Pen();
    // The substitute colour goes to the canvas while the pen itself keeps clDefault, so the next
    // point can again supply its own colour.
    if (pen.GetVisible()) canvas.SelectPenWithColor(pen, pen.GetColor() == clDefault ? color : pen.GetColor());
    else canvas.Pen().SetStyle(psClear);
    TColor fill = Brush().GetColor();
    if (fill == clDefault) fill = Brush().GetStyle() != bsSolid ? Brush().GetBackColor() : color;
    canvas.SelectBrushColors(Brush(), fill, color);
}

void TSeriesPointer::DrawPointer(int x, int y, TSeriesPointerStyle style, TColor color) {
    if (!parent_) return;
    DrawShape(parent_->Canvas3D(), parent_->GetView3D(), x, y, horizSize_, vertSize_, style, color);
}

void TSeriesPointer::DrawEffects(TCanvas3D& canvas, TSeriesPointerStyle style, const TRect& r, int z,
                                 const TPoint* hexagon) {
    // The casts give both effects the common type TPlotShadow so that one loop serves them, shadow
    // first. The styles other than rectangle, circle and hexagon get no effect.
    for (TPlotShadow* effect : {static_cast<TPlotShadow*>(shadow_.get()), static_cast<TPlotShadow*>(emboss_.get())}) {
        if (!effect->GetVisible() || effect->GetSize() == 0) continue;
        if (style != psRectangle && style != psCircle && style != psHexagon) continue;
        // PrepareCanvas has already chosen brush and pen for the shape that follows. They are
        // saved here and put back after the effect, which paints on the same canvas.
        const TColor brushColor = canvas.Brush().GetColor();
        const TBrushStyle brushStyle = canvas.Brush().GetStyle();
        const TPenStyle penStyle = canvas.Pen().GetStyle();
        if (style == psRectangle) effect->DrawShape(canvas, r, z, 0, 0);
        else if (style == psCircle) effect->DrawEllipse(canvas, r, z);
        else effect->DrawPolygon(canvas, std::span<const TPoint>(hexagon, 6));
        canvas.Brush().SetColor(brushColor);
        canvas.Brush().SetStyle(brushStyle);
        canvas.Pen().SetStyle(penStyle);
    }
}

void TSeriesPointer::FollowPointColor(TCanvas3D& canvas, TColor color) {
    // The colour change is not a settings change: it must not repaint.
    const bool repaint = parent_ ? parent_->RepaintEnabled : false;
    if (parent_) parent_->RepaintEnabled = false;
    // GradientIfAny is used because GetGradient would create a gradient on a brush that has none.
    // The canvas may hold a gradient of its own, so both are updated.
    if (auto* g = dynamic_cast<TCustomPlotGradient*>(Brush().GradientIfAny())) g->SetEndColor(color);
    if (auto* g = dynamic_cast<TCustomPlotGradient*>(canvas.GetGradient())) g->SetEndColor(color);
    // The former value is put back instead of true, so a caller that had repainting switched off
    // keeps it off.
    if (parent_) parent_->RepaintEnabled = repaint;
}

void TSeriesPointer::DrawLegendShape(TCanvas3D& canvas, const TRect& r, bool lineShown, TSeriesPointerStyle style,
                                     TColor color) {
    const int w = r.Right - r.Left, h = r.Bottom - r.Top;
    // A third of the width is allowed beside a line, otherwise half plus one. In a box 9 wide with
    // a line and a pointer size of 4, the half width is 3; without the line it stays 4.
    const int hs = std::min(lineShown ? w / 3 : w / 2 + 1, GetHorizSize());
    const int vs = std::min(lineShown ? h / 3 : h / 2 + 1, GetVertSize());
    DrawShape(canvas, false, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2, hs, vs, style, color);
}

void TSeriesPointer::DrawShape(TCanvas3D& canvas, bool is3D, int x, int y, int horizSize, int vertSize,
                               TSeriesPointerStyle style, TColor color) {
    const int l = x - horizSize, r = x + horizSize, t = y - vertSize, b = y + vertSize;
    const int f = FrontDepth(), m = MiddleDepth(), k = BackDepth();
    const int h2 = vertSize / 2;
    // The hexagon points up and down, with upright sides of half height h2. For vertSize 4, h2 is
    // 2; for vertSize 1 the integer division gives 0 and the shape becomes a diamond.
    const TPoint hexagon[6] = {{x, t}, {r, y - h2}, {r, y + h2}, {x, b}, {l, y + h2}, {l, y - h2}};

    DrawEffects(canvas, style, TRect{l, t, r, b}, f, hexagon);

    // The guard lives until the method returns, so the whole shape is painted under it. The
    // effects were painted before and are not blended.
    std::unique_ptr<TBlendGuard> blend;
    if (transparency_ > 0) {
        TRect area{l, t, r + 1, b + 1};
        // In an orthogonal view the cube also reaches right and up by its depth. With f 0 and k 10
        // the area grows by 10 on the right and its top moves up by 10.
        if (style == psRectangle && is3D && draw3D_ && canvas.IsOrthogonal()) {
            area.Right += k - f;
            area.Top += f - k;
        }
        blend = std::make_unique<TBlendGuard>(canvas, canvas.ProjectRectBounds(area, f), transparency_);
    }
    if (!FixedGradient) FollowPointColor(canvas, color);

    auto polygon = [&](std::span<const TPoint> pts) {
        if (is3D) canvas.PolygonAtDepth(pts, f);
        else canvas.Polygon(pts);
    };
    auto line = [&](int x0, int y0, int x1, int y1) {
        if (is3D) canvas.LineAtDepth(x0, y0, x1, y1, f);
        else canvas.Line(x0, y0, x1, y1);
    };
    auto cross = [&] {
        if (is3D) {
            canvas.VerticalLineAtDepth(x, t, b + 1, f);
            canvas.HorizontalLineAtDepth(l, r + 1, y, f);
        } else {
            canvas.VerticalLine(x, t, b + 1);
            canvas.HorizontalLine(l, r + 1, y);
        }
    };
    auto diagonalCross = [&] {
        line(l, t, r + 1, b + 1);
        line(r, t, l - 1, b + 1);
    };

    switch (style) {
        case psRectangle:
            if (!is3D) canvas.Rectangle(l, t, r + 1, b + 1);
            else if (draw3D_) canvas.DrawCube(l, r, t, b, f, k, dark3D_);
            else canvas.RectangleAtDepth(TRect{l, t, r + 1, b + 1}, f);
            break;
        case psCircle:
            // On a true 3D canvas the circle takes horizSize as its radius, and vertSize has no
            // influence.
            if (!is3D) canvas.Ellipse(l, t, r, b);
            else if (draw3D_ && canvas.IsTrue3DCanvas()) canvas.CircleAtDepth(x, y, m, horizSize);
            else canvas.EllipseAtDepth(l, t, r, b, f);
            break;
        case psTriangle:
        case psDownTriangle: {
            // A negative half height turns the triangle over. With y 20 and vertSize 4, psTriangle
            // has its base at 24 and its tip at 16, and psDownTriangle the reverse.
            const int h = style == psTriangle ? vertSize : -vertSize;
            if (is3D && draw3D_) {
                canvas.DrawPyramid(true, l, y - h, r, y + h, f, k, dark3D_);
            } else {
                const TPoint pts[3] = {{l, y + h}, {r, y + h}, {x, y - h}};
                polygon(pts);
            }
            break;
        }
        case psCross: cross(); break;
        case psDiagCross: diagonalCross(); break;
        case psStar:
            cross();
            diagonalCross();
            break;
        case psDiamond: {
            const TPoint pts[4] = {{l, y}, {x, t}, {r, y}, {x, b}};
            polygon(pts);
            break;
        }
        case psSmallDot:
            // The dot ignores both sizes and reads its colour from the canvas brush, so
            // PrepareCanvas must have run.
            if (is3D) canvas.SetPixelXYZ(x, y, m, canvas.Brush().GetColor());
            else canvas.SetPixel(x, y, canvas.Brush().GetColor());
            break;
        case psNothing:
        case psVisual: break;
        case psLeftTriangle: {
            const TPoint pts[3] = {{l, y}, {r, b}, {r, t}};
            polygon(pts);
            break;
        }
        case psRightTriangle: {
            const TPoint pts[3] = {{r, y}, {l, b}, {l, t}};
            polygon(pts);
            break;
        }
        case psHexagon: polygon(hexagon); break;
    }
}

}  // namespace qmx
