/*
 * Keeps the settings of a framed box and draws the box on its parent panel's canvas. Brush, pen,
 * font, shadow, emboss and picture are owned objects whose change handlers lead to Changed, which
 * invalidates the panel; without a parent the settings are only stored. DrawRect runs the drawing:
 * shadow, emboss, picture or fill, outline and bevel go down in that order, with DrawShadowCopy
 * and DrawOutline doing the shape-dependent work. Shadow, emboss and picture can be absent, so
 * their pointers are tested before use.
 */
#include "charts/canvas/panel.h"
#include "charts/canvas/panel/plot_panel_p.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/components/component_stream.h"
#include "platform/graphics/colors.h"

namespace qmx {

// Y grows downwards, so a positive angle turns the box counterclockwise on screen. With r = (0, 0,
// 100, 50) and 90 degrees the centre is (50, 25) and the corner (0, 0) moves to (25, 75).
TFourPoints RotateRectCorners(const TRect& r, double angle) {
    // Integer division drops a half: Left 0 and Right 5 give cx = 2, so such a box turns about a
    // point half a pixel off its true middle.
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    const double a = angle * std::numbers::pi / 180.0;
    const double s = std::sin(a), c = std::cos(a);
    auto turn = [&](int x, int y) {
        const double dx = x - cx, dy = y - cy;
        return TPoint{RoundHalfEven(dx * c + dy * s) + cx, RoundHalfEven(-dx * s + dy * c) + cy};
    };
    return TFourPoints{{turn(r.Left, r.Top), turn(r.Right, r.Top), turn(r.Right, r.Bottom), turn(r.Left, r.Bottom)}};
}

// ---- TPlotCustomShapeBrushPen --------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TPlotCustomShapeBrushPen, TPersistent)
QMX_END_CLASS()
// clang-format on

TPlotCustomShapeBrushPen::TPlotCustomShapeBrushPen() {
    // The handler captures this, so brush and pen must not outlive the shape; owning them through
    // unique_ptr ensures that.
    auto changed = [this](TObject&) { Changed(); };
    brush_ = std::make_unique<TChartBrush>(changed);
    brush_->SetGradientFactory([](TChangeHandler h) { return std::make_unique<TPlotGradient>(std::move(h)); });
    pen_ = std::make_unique<TChartPen>(changed);
}

TPlotCustomShapeBrushPen::~TPlotCustomShapeBrushPen() = default;

// The panel is not owned: parent_ has to be reset through SetParent if the panel goes away before
// the shape does.
void TPlotCustomShapeBrushPen::Changed() {
    if (parent_) parent_->Invalidate();
}

void TPlotCustomShapeBrushPen::SetBrush(const TChartBrush* v) {
    if (v) brush_->Assign(*v);
}
void TPlotCustomShapeBrushPen::SetPen(const TChartPen* v) {
    if (v) pen_->Assign(*v);
}

// The panel's method compares, stores and repaints in one step; without a panel there is nothing
// to repaint and the value is stored directly.
void TPlotCustomShapeBrushPen::SetVisible(bool v) {
    if (parent_) parent_->ChangeBooleanField(visible_, v);
    else visible_ = v;
}

// The parent is not copied, so the shape stays on its own panel. A source of another type is left
// to TPersistent.
void TPlotCustomShapeBrushPen::Assign(const TPersistent& source) {
    const auto* s = dynamic_cast<const TPlotCustomShapeBrushPen*>(&source);
    if (!s) {
        TPersistent::Assign(source);
        return;
    }
    brush_->Assign(*s->brush_);
    pen_->Assign(*s->pen_);
    visible_ = s->visible_;
}

// ---- TPlotCustomShape ----------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TPlotCustomShape, TPlotCustomShapeBrushPen)
QMX_END_CLASS()
// clang-format on

TPlotCustomShape::TPlotCustomShape(TCustomPlotPanel* panel) {
    // The parent is set before the parts are made, because their handlers call Changed, which
    // reads parent_.
    SetParent(panel);
    auto changed = [this](TObject&) { Changed(); };
    shadow_ = std::make_unique<TPlotShadow>(changed);
    emboss_ = std::make_unique<TPlotEmboss>(changed);
    // During construction these virtual calls reach this class's versions, not a derived class's
    // overrides. A derived class with other defaults has to apply them in its own constructor.
    ShadowDefaults(*shadow_);
    EmbossDefaults(*emboss_);
    font_ = std::make_unique<TPlotFont>(changed, panel ? panel->Library() : nullptr);
}

TPlotCustomShape::~TPlotCustomShape() = default;

// The current visibility is passed back in, so setting the defaults does not switch the effect on
// or off.
void TPlotCustomShape::EmbossDefaults(TPlotEmboss& e) { e.SetDefaults(e.GetVisible(), 0, 3); }
void TPlotCustomShape::ShadowDefaults(TPlotShadow& s) { s.SetDefaults(s.GetVisible(), 0, 3); }

void TPlotCustomShape::SetColor(TColor v) {
    if (parent_) parent_->ChangeColorField(color_, v);
    else color_ = v;
}

void TPlotCustomShape::SetTransparent(bool v) {
    if (parent_) parent_->ChangeBooleanField(transparent_, v);
    else transparent_ = v;
}

// An existing emboss is overwritten in place, which keeps pointers from GetEmboss valid. After a
// nullptr freed it, a new one is made with the same change handler before the values are copied.
void TPlotCustomShape::SetEmboss(const TPlotEmboss* v) {
    if (!v) emboss_.reset();
    else if (emboss_) emboss_->Assign(*v);
    else {
        emboss_ = std::make_unique<TPlotEmboss>([this](TObject&) { Changed(); });
        emboss_->Assign(*v);
    }
}

void TPlotCustomShape::SetShadow(const TPlotShadow* v) {
    if (!v) shadow_.reset();
    else if (shadow_) shadow_->Assign(*v);
    else {
        shadow_ = std::make_unique<TPlotShadow>([this](TObject&) { Changed(); });
        shadow_->Assign(*v);
    }
}

void TPlotCustomShape::SetFont(const TPlotFont* v) {
    if (v) font_->Assign(*v);
}

TPersistent* TPlotCustomShape::GetGradient() const { return dynamic_cast<TPersistent*>(Brush().GetGradient()); }
// A source that is not an ICanvasGradient becomes nullptr in the cast and reaches the brush as
// such.
void TPlotCustomShape::SetGradient(const TPersistent* v) {
    Brush().SetGradient(dynamic_cast<const ICanvasGradient*>(v));
}

// Reading creates the picture, after which HasPicture returns true; use HasPicture to ask without
// creating one. The member is mutable and the const is cast away so that the handler can call
// Changed.
TBackImage* TPlotCustomShape::GetPicture() const {
    if (!picture_) {
        auto* self = const_cast<TPlotCustomShape*>(this);
        picture_ = std::make_unique<TBackImage>();
        picture_->OnChange = [self](TObject&) { self->Changed(); };
    }
    return picture_.get();
}

void TPlotCustomShape::SetPicture(const TBackImage* v) {
    if (!v) picture_.reset();
    else GetPicture()->Assign(*v);
    // Freeing the picture raises no change event of its own, so the repaint is asked for here.
    Changed();
}

void TPlotCustomShape::Assign(const TPersistent& source) {
    if (const auto* s = dynamic_cast<const TPlotCustomShape*>(&source)) {
        bevel_ = s->bevel_;
        bevelWidth_ = s->bevelWidth_;
        color_ = s->color_;
        font_->Assign(*s->font_);
        shapeStyle_ = s->shapeStyle_;
        // The member is tested instead of calling GetPicture, which would create a picture in the
        // source and lose the fact that it had none.
        if (s->picture_) GetPicture()->Assign(*s->picture_);
        else picture_.reset();
        roundSize_ = s->roundSize_;
        // The setters take nullptr, so an effect absent in the source is also removed here.
        SetEmboss(s->emboss_.get());
        SetShadow(s->shadow_.get());
        textFormat_ = s->textFormat_;
        transparent_ = s->transparent_;
        transparency_ = s->transparency_;
    }
    // The base copies brush, pen and visibility. It also runs when the source is only a
    // TPlotCustomShapeBrushPen, in which case the box's own settings stay as they are.
    TPlotCustomShapeBrushPen::Assign(source);
}

// ---- drawing -------------------------------------------------------------------------------
void TPlotCustomShape::DrawOutline(TCanvas3D& c, const TRect& r, double angle, int z) {
    // A turned box is drawn as a four-corner polygon whatever its shape style.
    if (angle != 0) {
        const TFourPoints p = RotateRectCorners(r, angle);
        if (c.IsTrue3DCanvas()) c.PolygonAtDepth(p.P, z);
        else c.Polygon(p.P);
        return;
    }
    if (c.IsTrue3DCanvas()) {
        if (shapeStyle_ == fosEllipse) c.EllipseAtDepth(r.Left, r.Top, r.Right, r.Bottom, z);
        else c.RectangleAtDepth(r, z);
        return;
    }
    switch (shapeStyle_) {
        case fosRectangle: c.RectangleOfRect(r); break;
        case fosEllipse: c.Ellipse(r.Left, r.Top, r.Right, r.Bottom); break;
        case fosRoundRectangle: c.RoundRectOfRect(r, roundSize_, roundSize_); break;
    }
}

// sign is 1 for the shadow, towards bottom right for positive sizes, and -1 for the emboss,
// towards the top left. It only steers the solid copy below.
void TPlotCustomShape::DrawShadowCopy(TCanvas3D& c, TPlotShadow& s, int sign, const TRect& r, double angle, int z) {
    if (shapeStyle_ == fosEllipse) {
        s.DrawEllipse(c, r, z);
    } else {
        const int corner = shapeStyle_ == fosRoundRectangle ? roundSize_ : 0;
        if (c.IsTrue3DCanvas()) {
            s.DrawShape(c, r, z, corner, angle);
        } else {
            TRotationSuspender flat(c);
            s.DrawShape(c, r, z, corner, angle);
        }
    }
    if (transparency_ == 0) return;
    // A see-through box would show the soft shadow through itself: a solid
    // copy lies under it.
    int hs = s.GetHorizSize(), vs = s.GetVertSize();
    // The offset grows by the pen width when the frame is visible. Sizes 4 and 4 with a pen of
    // width 2 give 6, so (10, 10, 110, 60) moves to (16, 16, 116, 66) for the shadow and to (4, 4,
    // 104, 54) for the emboss.
    if (std::max(hs, vs) > 0 && Pen().GetVisible()) {
        hs += Pen().GetWidth();
        vs += Pen().GetWidth();
    }
    // These changes stay on the canvas; DrawRect sets its own pen and brush before drawing the box
    // itself.
    c.Pen().SetStyle(psClear);
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(s.GetColor());
    const TRect moved{r.Left + sign * hs, r.Top + sign * vs, r.Right + sign * hs, r.Bottom + sign * vs};
    std::unique_ptr<TBlendGuard> blend;
    if (s.GetTransparency() > 0) blend = std::make_unique<TBlendGuard>(c, moved, s.GetTransparency());
    DrawOutline(c, moved, angle, z);
}

void TPlotCustomShape::DrawRect(const TRect& r, double angle, int z) {
    // Visible is not tested here, so callers decide whether a hidden box is drawn.
    if (transparent_ || !parent_) return;
    TCanvas3D& c = parent_->Canvas3D();
    // Declared at function level so that the guard lives until the end, spanning shadow, box,
    // bevel and the filter step.
    std::unique_ptr<TBlendGuard> blend;
    if (transparency_ > 0) {
        TRect area = r;
        // A turned box reaches outside r, so the blended area is taken from its corners: (0, 0,
        // 100, 50) at 90 degrees covers x 25 to 75 and y -25 to 75.
        if (angle != 0) {
            const TFourPoints p = RotateRectCorners(r, angle);
            area = CalcPointsBoundsRect(p.P, 4);
        }
        blend = std::make_unique<TBlendGuard>(c, area, transparency_);
    }
    // Without a fill the effects would show inside the frame, so an unfilled box gets neither.
    const bool clearBrush = Brush().GetStyle() == bsClear;
    if (shadow_ && shadow_->GetVisible() && shadow_->GetSize() != 0 && !clearBrush)
        DrawShadowCopy(c, *shadow_, 1, r, angle, z);
    if (emboss_ && emboss_->GetVisible() && emboss_->GetSize() != 0 && !clearBrush)
        DrawShadowCopy(c, *emboss_, -1, r, angle, z);
    if (picture_ && picture_->HasGraphic()) {
        bool clipped = false;
        // The picture fills a rectangle, so it is clipped to keep its corners inside a rounded or
        // elliptical frame. The clip is removed before the outline is drawn.
        if (shapeStyle_ == fosEllipse) {
            c.ClipToEllipse(r, false);
            clipped = true;
        } else if (shapeStyle_ == fosRoundRectangle) {
            c.ClipToRoundRect(r, roundSize_, roundSize_);
            clipped = true;
        }
        DrawBackImageInRect(*picture_, *parent_, r, c.IsTrue3DCanvas() ? z : 0);
        if (clipped) c.RemoveClip();
        // With a clear brush the outline below draws only the frame and does not paint over the
        // picture.
        c.Brush().SetStyle(bsClear);
    } else {
        c.SelectBrushColors(Brush(), color_, Brush().GetColor());
    }
    c.SelectPenWithColor(Pen(), Pen().GetColor());
    DrawOutline(c, r, angle, z);
    if (angle == 0) {
        // DrawPanelBevel shrinks the rectangle it is given, so it gets a copy.
        TRect inner = r;
        DrawPanelBevel(c, inner, bevel_, 0, bevelWidth_);
    }
    if (blend) {
        // Filters of a picture without a graphic act on what shows through.
        TBackImage* pic = GetPicture();
        if (pic->HasFilters() && !pic->HasGraphic())
            if (TBitmap* saved = blend->Blend() ? blend->Blend()->SavedBackground() : nullptr)
                pic->GetFilters()->ApplyToBitmap(*saved);
    }
}

// ---- old stream names ----------------------------------------------------------------------
TColor ReadColorProperty(TReader& reader) {
    switch (reader.NextValue()) {
        case TValueType::vaIdent: return StringToColor(reader.ReadIdent());
        case TValueType::vaInt8:
        case TValueType::vaInt16:
        case TValueType::vaInt32: return static_cast<TColor>(reader.ReadInteger());
        default: throw EReadError("Invalid property value");
    }
}

// The value is read first, so an invalid one throws before a missing shadow is created.
void TPlotCustomShape::ReadShadowColor(TReader& reader) {
    const TColor color = ReadColorProperty(reader);
    if (!shadow_) shadow_ = std::make_unique<TPlotShadow>([this](TObject&) { Changed(); });
    shadow_->SetColor(color);
}

void TPlotCustomShape::DefineProperties(TFiler& filer) {
    TPlotCustomShapeBrushPen::DefineProperties(filer);
    // There is no writer and the stored flag is false: both old names are accepted when reading
    // but not written again.
    filer.DefineProperty(
        "ShadowColor", [this](TReader& r) { ReadShadowColor(r); }, nullptr, false);
    filer.DefineProperty(
        "ShadowSize",
        [this](TReader& r) {
            const int size = r.ReadInteger();
            if (!shadow_) shadow_ = std::make_unique<TPlotShadow>([this](TObject&) { Changed(); });
            shadow_->SetSize(size);
        },
        nullptr, false);
}

// ---- TPlotShape ----------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TPlotShape, TPlotCustomShape)
    .Enum("Bevel", &TPlotShape::GetBevel, &TPlotShape::SetBevel).Default(bvNone)
    .Int("BevelWidth", &TPlotShape::GetBevelWidth, &TPlotShape::SetBevelWidth).Default(2)
    .Obj("Brush", &TPlotShape::Brush, &TPlotShape::SetBrush)
    .Int("Color", &TPlotShape::GetColor, &TPlotShape::SetColor).Default(0xFFFFFF).Idents(ColorPropertyType())
    .Obj("Emboss", &TPlotShape::GetEmboss, &TPlotShape::SetEmboss)
        .Stored([](const TPlotShape& s) { return s.GetEmboss() != nullptr; })
    .Obj("Font", &TPlotShape::Font, &TPlotShape::SetFont)
    .Obj("Frame", &TPlotShape::Pen, &TPlotShape::SetPen)
    .Obj("Gradient", &TPlotShape::GetGradient, &TPlotShape::SetGradient)
        .Stored([](const TPlotShape& s) { return s.Brush().GradientIfAny() != nullptr; })
    .Obj("Picture", &TPlotShape::GetPicture, &TPlotShape::SetPicture)
        .Stored([](const TPlotShape& s) { return s.HasPicture(); })
    .Int("RoundSize", &TPlotShape::GetRoundSize, &TPlotShape::SetRoundSize).Default(16)
    .Obj("Shadow", &TPlotShape::GetShadow, &TPlotShape::SetShadow)
        .Stored([](const TPlotShape& s) { return s.GetShadow() != nullptr; })
    .Enum("ShapeStyle", &TPlotShape::GetShapeStyle, &TPlotShape::SetShapeStyle).Default(fosRectangle)
    .Bool("Transparent", &TPlotShape::GetTransparent, &TPlotShape::SetTransparent)
        .Stored([](const TPlotShape& s) { return s.GetTransparent() != s.TransparentDefault; })
    .Bool("Visible", &TPlotShape::GetVisible, &TPlotShape::SetVisible).Default(true)
QMX_END_CLASS()
// clang-format on

}  // namespace qmx
