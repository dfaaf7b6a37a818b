/*
 * Publishes the stored properties of chart pens, brushes and 3D view options, implements their
 * setters, and turns pens and brushes into canvas drawing state. A setter that receives a new
 * value stores it and then notifies its owner. For drawing, TPlotCanvas copies a pen or brush into
 * the pen or brush object of its canvas and adds an extended pen or a background mode where a
 * plain copy is not enough. That canvas state is shared between selections, so selecting a brush
 * also has to clear what the previous one left behind. A brush creates its image and gradient on
 * demand, so checks that must not create them go through separate accessors.
 */
#include "charts/canvas/canvas.h"
#include "charts/canvas/chart_pens_p.h"

#include <cmath>
#include <numbers>

#include "platform/graphics/colors.h"
#include "platform/graphics/picture.h"

namespace qmx {

// ---- pens -------------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TChartPen, TPen)
    .Enum("EndStyle", &TChartPen::GetEndStyle, &TChartPen::SetEndStyle)
        .Stored([](const TChartPen& p) { return p.GetEndStyle() != p.DefaultEndStyle(); })
    .Bool("SmallDots", &TChartPen::GetSmallDots, &TChartPen::SetSmallDots).Default(false)
    .Int("SmallSpace", &TChartPen::GetSmallSpace, &TChartPen::SetSmallSpace).Default(0)
    .Bool("Visible", &TChartPen::GetVisible, &TChartPen::SetVisible)
        .Stored([](const TChartPen& p) { return p.GetVisible() != p.DefaultVisible(); })
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TChartHiddenPen, TChartPen)
    .Bool("Visible", &TChartPen::GetVisible, &TChartPen::SetVisible)
        .Stored([](const TChartHiddenPen& p) { return p.GetVisible() != p.DefaultVisible(); })
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TDottedGrayPen, TChartPen)
    .Int("Color", &TPen::GetColor, &TPen::SetColor).Default(0x808080).Idents(ColorPropertyType())
    .Enum("Style", &TPen::GetStyle, &TPen::SetStyle).Default(psDot)
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TDarkGrayPen, TChartPen)
    .Int("Color", &TPen::GetColor, &TPen::SetColor).Default(0x808080).Idents(ColorPropertyType())
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TWhitePen, TChartPen)
    .Int("Color", &TPen::GetColor, &TPen::SetColor).Default(0xFFFFFF).Idents(ColorPropertyType())
QMX_END_CLASS()
// clang-format on

TChartPen::TChartPen(TChangeHandler onChange) {
    if (onChange) OnChange = onChange;
}

// The chart fields are written directly, without a Changed call here, and a plain TPen source
// leaves them as they are. The default visibility and end style are not copied: a TChartPen
// assigned from a hidden pen becomes invisible but keeps true as its default, so Visible is then
// stored.
void TChartPen::Assign(const TPersistent& source) {
    if (const auto* p = dynamic_cast<const TChartPen*>(&source)) {
        visible_ = p->visible_;
        smallDots_ = p->smallDots_;
        smallSpace_ = p->smallSpace_;
        endStyle_ = p->endStyle_;
    }
    // Runs for both kinds of source, since the inherited pen properties are copied by the base.
    TPen::Assign(source);
}

// Setting the current value again is a no-op, so repeated assignments cause no change
// notifications. The other setters of this class follow the same rule.
void TChartPen::SetEndStyle(TPenEndStyle v) {
    if (v != endStyle_) {
        endStyle_ = v;
        Changed();
    }
}
void TChartPen::SetSmallDots(bool v) {
    if (v != smallDots_) {
        smallDots_ = v;
        Changed();
    }
}
void TChartPen::SetSmallSpace(int v) {
    if (v != smallSpace_) {
        smallSpace_ = v;
        Changed();
    }
}
void TChartPen::SetVisible(bool v) {
    if (v != visible_) {
        visible_ = v;
        Changed();
    }
}

TChartHiddenPen::TChartHiddenPen(TChangeHandler onChange) : TChartPen(std::move(onChange)) {
    // Both fields change together because Visible is stored when it differs from defaultVisible_:
    // a hidden pen writes nothing and a shown one writes true. Direct writes also avoid notifying
    // the owner during construction.
    visible_ = false;
    defaultVisible_ = false;
}

TDottedGrayPen::TDottedGrayPen(TChangeHandler onChange) : TChartPen(std::move(onChange)) {
    // The handler is set aside while the default colour and style are applied, so the owner hears
    // nothing from a pen that is still being built. These values must match the published defaults
    // above, or untouched pens would stream incorrectly.
    auto h = std::move(OnChange);
    SetColor(0x808080);
    SetStyle(psDot);
    OnChange = std::move(h);
}

TDarkGrayPen::TDarkGrayPen(TChangeHandler onChange) : TChartPen(std::move(onChange)) {
    auto h = std::move(OnChange);
    SetColor(0x808080);
    OnChange = std::move(h);
}

TWhitePen::TWhitePen(TChangeHandler onChange) : TChartPen(std::move(onChange)) {
    auto h = std::move(OnChange);
    SetColor(0xFFFFFF);
    OnChange = std::move(h);
}

// A spacing of zero or less gives a cosmetic pen that sets every other pixel. A positive spacing
// gives a dash of length 0 followed by a gap of spacing + 1, so spacing 3 yields the pattern {0,
// 4}. The width is 1 in both cases, whatever the chart pen says.
TLogPen CreateDottedGdiPen(TColor color, int spacing) {
    TLogPen p;
    p.Color = ColorToRGB(color);
    p.Width = 1;
    if (spacing <= 0) {
        p.Style = PS_COSMETIC | PS_ALTERNATE;
    } else {
        p.Style = PS_GEOMETRIC | PS_USERSTYLE;
        p.UserStyle = {0u, static_cast<uint32_t>(spacing + 1)};
    }
    return p;
}

// Builds the style by addition, which equals a bitwise OR as long as the pen style number stays
// below 0x100. Round ends add nothing because their bits are zero.
uint32_t ChartPenGdiStyle(const TChartPen& pen) {
    uint32_t s = PS_GEOMETRIC + static_cast<uint32_t>(pen.GetStyle());
    switch (pen.GetEndStyle()) {
        case esRound: break;
        case esSquare: s += 0x1100; break;
        case esFlat: s += 0x2200; break;
    }
    return s;
}

// The canvas side of pen selection.
void TPlotCanvas::SelectPenWithColor(const TPen& pen, TColor color) {
    // Overloads are picked by static type, so a chart pen that arrives as a TPen reference is
    // redirected here; otherwise its visibility, dots and end style would be ignored.
    if (const auto* chart = dynamic_cast<const TChartPen*>(&pen)) {
        SelectPenWithColor(*chart, color);
        return;
    }
    if (GetMonochrome()) color = kColorBlack;
    TPen& cp = canvas_->Pen();
    cp.AssignPen(pen);
    cp.SetColor(color);
}

void TPlotCanvas::SelectPenWithColor(const TChartPen& pen, TColor color) {
    if (GetMonochrome()) color = kColorBlack;
    TPen& cp = canvas_->Pen();
    // An invisible pen clears the canvas pen and leaves its colour and width alone. The next
    // visible selection restores the style through AssignPen.
    if (!pen.GetVisible()) {
        if (cp.GetStyle() != psClear) cp.SetStyle(psClear);
        return;
    }
    // With no library attached, geometric pens are assumed to be available.
    const bool geometric = !library_ || library_->GeometricPens;
    if (geometric && !IsTrue3DCanvas()) {
        // Small dots are tested before the width, so a dotted pen of width 5 is still drawn one
        // pixel wide.
        if (pen.GetSmallDots()) {
            cp.AssignPen(pen);
            cp.SetMode(pen.GetMode());
            canvas_->SetExtPen(CreateDottedGdiPen(color, pen.GetSmallSpace()));
        } else if (pen.GetWidth() < 2) {
            // Below width 2 the ordinary pen is enough; the end style has no effect on this path.
            cp.AssignPen(pen);
            if (cp.GetColor() != color) cp.SetColor(color);
        } else {
            cp.AssignPen(pen);
            cp.SetColor(color);
            TLogPen lp;
            lp.Style = ChartPenGdiStyle(pen);
            lp.Width = pen.GetWidth();
            lp.Color = ColorToRGB(color);
            canvas_->SetExtPen(lp);
            canvas_->SetROP2(PenModeToROP2(pen.GetMode()));
        }
        return;
    }
    // True 3D canvases, and libraries without geometric pens, get the plain pen, without small
    // dots or end styles. The colour is set last so that it replaces the pen's own.
    cp.AssignPen(pen);
    cp.SetColor(color);
}

// ---- brushes ------------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TChartBrush, TBrush)
    .Int("BackColor", &TChartBrush::GetBackColor, &TChartBrush::SetBackColor).Default(0x1FFFFFFF)
        .Idents(ColorPropertyType())
    .Int("Color", &TBrush::GetColor, &TBrush::SetColor).Default(0x20000000).Idents(ColorPropertyType())
    .Obj("Gradient", [](const TChartBrush& b) {
        // Reading this property creates the gradient if a factory is installed, hence the
        // const_cast. The cross-cast yields null when the gradient is not also a TPersistent. The
        // stored test uses GradientIfAny so that it creates nothing itself.
        return dynamic_cast<TPersistent*>(const_cast<TChartBrush&>(b).GetGradient());
    }).Stored([](const TChartBrush& b) { return b.GradientIfAny() != nullptr; })
    .Obj("Image", [](const TChartBrush& b) -> TPicture* { return &const_cast<TChartBrush&>(b).GetImage(); })
        .Stored([](const TChartBrush& b) { return b.HasImageGraphic(); })
    .Enum("Style", &TBrush::GetStyle, &TBrush::SetStyle).Default(bsSolid)
QMX_END_CLASS()
// clang-format on

TChartBrush::TChartBrush(TChangeHandler onChange) : backColor_(clNone), handler_(std::move(onChange)) {
    // The colour is set before OnChange is attached, so construction is silent. The handler is
    // also kept in handler_ because a gradient created later needs it.
    SetColor(clDefault);
    if (handler_) OnChange = handler_;
}

// Defined here, where TPicture is a complete type; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
TChartBrush::~TChartBrush() = default;

void TChartBrush::NotifyChange() {
    if (OnChange) OnChange(*this);
}

// Makes deep copies: the target keeps its own image and gradient objects, or releases them when
// the source has none. The gradient factory is not copied, so a target with neither a factory nor
// a gradient skips the source's gradient.
void TChartBrush::Assign(const TPersistent& source) {
    if (const auto* b = dynamic_cast<const TChartBrush*>(&source)) {
        if (b->image_) {
            GetImage().Assign(*b->image_);
        } else {
            image_.reset();
        }
        backColor_ = b->backColor_;
        if (b->gradient_) {
            if (ICanvasGradient* g = GetGradient()) g->AssignGradient(*b->gradient_);
        } else {
            gradient_.reset();
        }
    }
    TBrush::Assign(source);
}

void TChartBrush::SetBackColor(TColor v) {
    if (v != backColor_) {
        backColor_ = v;
        NotifyChange();
    }
}

TPicture& TChartBrush::GetImage() {
    if (!image_) {
        image_ = std::make_unique<TPicture>();
        // Routes picture changes through the brush, so the listener receives the brush as sender
        // and not the picture. The captured pointer stays valid because the brush owns the
        // picture.
        image_->OnChange = [this](TObject&) { NotifyChange(); };
    }
    return *image_;
}

// A picture object may exist without content, since GetImage creates one on a mere read. Checking
// for a non-empty graphic keeps such pictures out of the stream and out of pattern drawing.
bool TChartBrush::HasImageGraphic() const { return image_ && image_->GetGraphic() && !image_->GetGraphic()->Empty(); }

void TChartBrush::SetImage(const TPicture* picture) {
    if (picture) GetImage().Assign(*picture);
    else image_.reset();
    NotifyChange();
}

ICanvasGradient* TChartBrush::GetGradient() {
    // Gradients receive the handler given at construction, so replacing OnChange later does not
    // redirect their notifications.
    if (!gradient_ && gradientFactory_) gradient_ = gradientFactory_(handler_);
    return gradient_.get();
}

void TChartBrush::SetGradient(const ICanvasGradient* gradient) {
    if (gradient) {
        if (ICanvasGradient* g = GetGradient()) g->AssignGradient(*gradient);
    } else {
        gradient_.reset();
    }
    NotifyChange();
}

void TPlotCanvas::SelectBrush(const TChartBrush& brush) {
    SelectBrushColors(brush, brush.GetBackColor(), brush.GetColor());
}

void TPlotCanvas::SelectBrushWithColor(const TChartBrush& brush, TColor color) {
    SelectBrushColors(brush, color, brush.GetColor());
}

void TPlotCanvas::SelectBrushColors(const TChartBrush& brush, TColor fill, TColor background) {
    if (GetMonochrome()) fill = kColorWhite;
    TBrush& cb = canvas_->Brush();
    const TGraphic* pattern = nullptr;
    // The image takes precedence over the bitmap inherited from TBrush.
    if (brush.HasImageGraphic()) pattern = brush.ImageIfAny()->GetGraphic();
    else if (brush.GetBitmap()) pattern = brush.GetBitmap();
    if (pattern) {
        cb.SetStyle(bsClear);
        cb.SetBitmap(pattern);
        // GDI paints a one-bit pattern with the text and background colours, so the two colours go
        // there and not into the brush.
        canvas_->SetTextColor(ColorToRGB(fill));
        SetBackMode(kBackModeOpaque);
        SetBackColor(background);
    } else {
        // Drops any pattern left by an earlier selection before the solid or hatched settings
        // apply.
        cb.SetBitmap(nullptr);
        if (cb.GetColor() != fill) cb.SetColor(fill);
        if (cb.GetStyle() != brush.GetStyle()) cb.SetStyle(brush.GetStyle());
        // With clNone the gaps of a hatch let the existing drawing show through; any other colour
        // fills them.
        if (background == clNone) {
            SetBackMode(kBackModeTransparent);
        } else {
            SetBackMode(kBackModeOpaque);
            SetBackColor(background);
        }
    }
    if (ICanvasGradient* bg = brush.GradientIfAny()) {
        if (ICanvasGradient* g = GetGradient()) g->AssignGradient(*bg);
    } else if (gradient_) {
        // Hides the gradient left by a previous brush, which would otherwise carry over to this
        // one. Testing the field directly avoids creating a gradient just to hide it.
        gradient_->SetVisible(false);
    }
}

// ---- 3D view options ---------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TView3DOptions, TPersistent)
    .Int("Elevation", &TView3DOptions::GetElevation, &TView3DOptions::SetElevation).Default(345)
    .Int("FontZoom", &TView3DOptions::GetFontZoom, &TView3DOptions::SetFontZoom).Default(100)
    .Int("HorizOffset", &TView3DOptions::GetHorizOffset, &TView3DOptions::SetHorizOffset).Default(0)
    .Int("OrthoAngle", &TView3DOptions::GetOrthoAngle, &TView3DOptions::SetOrthoAngle).Default(45)
    .Bool("Orthogonal", &TView3DOptions::GetOrthogonal, &TView3DOptions::SetOrthogonal).Default(true)
    .Int("Perspective", &TView3DOptions::GetPerspective, &TView3DOptions::SetPerspective).Default(15)
    .Int("Rotation", &TView3DOptions::GetRotation, &TView3DOptions::SetRotation).Default(345)
    .Int("Tilt", &TView3DOptions::GetTilt, &TView3DOptions::SetTilt).Default(0)
    .Int("VertOffset", &TView3DOptions::GetVertOffset, &TView3DOptions::SetVertOffset).Default(0)
    .Int("Zoom", &TView3DOptions::GetZoom, &TView3DOptions::SetZoom).Default(100)
    .Bool("ZoomText", &TView3DOptions::GetZoomText, &TView3DOptions::SetZoomText).Default(true)
QMX_END_CLASS()
// clang-format on

TView3DOptions::TView3DOptions(std::function<void()> repaint) : Repaint(std::move(repaint)) {}

// Copies the settings but none of the callbacks, and does not call Repaint, so a caller that needs
// a redraw must trigger it.
void TView3DOptions::Assign(const TPersistent& source) {
    if (const auto* o = dynamic_cast<const TView3DOptions*>(&source)) {
        elevation_ = o->elevation_;
        fontZoom_ = o->fontZoom_;
        horizOffset_ = o->horizOffset_;
        orthogonal_ = o->orthogonal_;
        orthoAngle_ = o->orthoAngle_;
        perspective_ = o->perspective_;
        rotation_ = o->rotation_;
        tilt_ = o->tilt_;
        vertOffset_ = o->vertOffset_;
        zoom_ = o->zoom_;
        zoomText_ = o->zoomText_;
        return;
    }
    TPersistent::Assign(source);
}

// Compares the exact doubles, not the rounded published values. With 344.6 stored, GetElevation
// returns 345, yet SetElevation(345) still counts as a change and repaints. Angles are neither
// wrapped nor limited.
void TView3DOptions::SetElevationF(double v) {
    if (v != elevation_) {
        elevation_ = v;
        Changed();
    }
}
void TView3DOptions::SetRotationF(double v) {
    if (v != rotation_) {
        rotation_ = v;
        Changed();
    }
}
void TView3DOptions::SetHorizOffsetF(double v) {
    if (v != horizOffset_) {
        horizOffset_ = v;
        Changed();
        // Fires after the repaint callback; true marks the horizontal offset and false the
        // vertical one.
        if (OnOffsetChanged) OnOffsetChanged(true);
    }
}
void TView3DOptions::SetVertOffsetF(double v) {
    if (v != vertOffset_) {
        vertOffset_ = v;
        Changed();
        if (OnOffsetChanged) OnOffsetChanged(false);
    }
}
void TView3DOptions::SetZoomF(double v) {
    if (v != zoom_) {
        // Called before the new value is stored, so a listener can still read the old zoom. It
        // gets a rounded number: going from 100 to 100.4 reports 100.
        if (OnZoomChanging) OnZoomChanging(RoundHalfEven(v));
        zoom_ = v;
        Changed();
    }
}
void TView3DOptions::SetFontZoom(int v) {
    if (v != fontZoom_) {
        fontZoom_ = v;
        Changed();
    }
}
void TView3DOptions::SetOrthogonal(bool v) {
    if (v != orthogonal_) {
        orthogonal_ = v;
        Changed();
    }
}
void TView3DOptions::SetOrthoAngle(int v) {
    if (v != orthoAngle_) {
        orthoAngle_ = v;
        Changed();
    }
}
void TView3DOptions::SetPerspective(int v) {
    // Capping comes before the comparison, so asking for 150 when the value is already 100 changes
    // nothing. There is no lower limit.
    if (v > 100) v = 100;
    if (v != perspective_) {
        perspective_ = v;
        Changed();
    }
}
void TView3DOptions::SetTilt(int v) {
    if (v != tilt_) {
        tilt_ = v;
        Changed();
    }
}
void TView3DOptions::SetZoomText(bool v) {
    if (v != zoomText_) {
        zoomText_ = v;
        Changed();
    }
}

double TView3DOptions::CalcOrthoRatio() const {
    if (!orthogonal_) return 1.0;
    int a = orthoAngle_;
    // Mirrors angles past 90 so the slope stays positive up to 180: 120 becomes 60 and gives about
    // 1.73, while the default 45 gives 1. Close to 90 the result becomes extremely large.
    if (a > 90) a = 180 - a;
    return std::tan(a * std::numbers::pi / 180.0);
}

}  // namespace qmx
