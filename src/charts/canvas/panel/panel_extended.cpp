/*
 * Adds zoom settings, a background gradient and a background picture to the plot panel, publishes
 * them for streaming and paints the panel with them. The brush, pen, gradient and picture objects
 * are created by their getters at first use, so code that must not create one asks a Has method or
 * the member itself. DrawPanel paints from back to front: shadow, emboss, background, picture,
 * frame. FillRectangle does the solid and gradient fills, and DrawBackImageInRect places the
 * picture according to its mode and depth.
 */
#include "charts/canvas/panel.h"

#include <algorithm>

#include "platform/components/component_stream.h"
#include "platform/graphics/colors.h"

namespace qmx {

// ---- zoom pen and brush --------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TPlotZoomPen, TChartPen)
    .Int("Color", &TPen::GetColor, &TPen::SetColor).Idents(ColorPropertyType())
        .Stored([](const TPlotZoomPen& p) { return p.GetColor() != p.DefaultColor; })
QMX_END_CLASS()
// clang-format on

TPlotZoomPen::TPlotZoomPen(TChangeHandler onChange) : TChartPen(std::move(onChange)) { SetColor(0xFFFFFF); }

// clang-format off
QMX_BEGIN_CLASS(TPlotZoomBrush, TChartBrush)
    .Int("Color", &TBrush::GetColor, &TBrush::SetColor).Default(0xFFFFFF).Idents(ColorPropertyType())
    .Enum("Style", &TBrush::GetStyle, &TBrush::SetStyle).Default(bsClear)
QMX_END_CLASS()
// clang-format on

TPlotZoomBrush::TPlotZoomBrush(TChangeHandler onChange) : TChartBrush(std::move(onChange)) {
    // Colour and style repeat the defaults published for this class above; the two places have to
    // be changed together.
    SetColor(0xFFFFFF);
    SetStyle(bsClear);
}

// ---- TPlotZoom -----------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TPlotZoom, TZoomPanning)
    .Bool("Allow", &TPlotZoom::Allow).Default(true)
    .Bool("Animated", &TPlotZoom::Animated).Default(false)
    .Int("AnimatedSteps", &TPlotZoom::AnimatedSteps).Default(8)
    .Obj("Brush", &TPlotZoom::GetBrush, &TPlotZoom::SetBrush).Stored(&TPlotZoom::HasBrush)
    .Enum("Direction", &TPlotZoom::Direction).Default(tzdBoth)
    .Set("KeyShift", &TPlotZoom::KeyShift).Default(0)
    .Int("MinimumPixels", &TPlotZoom::MinimumPixels).Default(16)
    .Enum("MouseButton", &TPlotZoom::MouseButton).Default(mbLeft)
    .Obj("Pen", &TPlotZoom::GetPen, &TPlotZoom::SetPen).Stored(&TPlotZoom::HasPen)
    .Bool("UpLeftZooms", &TPlotZoom::UpLeftZooms).Default(false)
    .Bool("History", &TPlotZoom::GetHistory, &TPlotZoom::SetHistory).Default(false)
QMX_END_CLASS()
// clang-format on

TPlotZoom::TPlotZoom() = default;
TPlotZoom::~TPlotZoom() = default;

// Creates the brush at first request, although the method is const. The zoom owns it: SetBrush
// with null destroys it, and a pointer obtained earlier is then no longer valid. The pen works the
// same way.
TPlotZoomBrush* TPlotZoom::GetBrush() const {
    if (!brush_) brush_ = std::make_unique<TPlotZoomBrush>();
    return brush_.get();
}
void TPlotZoom::SetBrush(const TPlotZoomBrush* v) {
    if (!v) brush_.reset();
    else GetBrush()->Assign(*v);
}
TPlotZoomPen* TPlotZoom::GetPen() const {
    if (!pen_) pen_ = std::make_unique<TPlotZoomPen>();
    return pen_.get();
}
void TPlotZoom::SetPen(const TPlotZoomPen* v) {
    if (!v) pen_.reset();
    else GetPen()->Assign(*v);
}

// Switching the history off empties the list and resets the count together, so that the two agree.
// The list object itself survives, which keeps a reference from Snapshots usable. Switching it on
// touches neither.
void TPlotZoom::SetHistory(bool v) {
    history_ = v;
    if (!history_) {
        if (snapshots_) snapshots_->Clear();
        HistoryCount = 0;
    }
}

TListOfZoomSnapshots& TPlotZoom::Snapshots() {
    if (!snapshots_) snapshots_ = std::make_unique<TListOfZoomSnapshots>();
    return *snapshots_;
}

void TPlotZoom::Assign(const TPersistent& source) {
    const auto* z = dynamic_cast<const TPlotZoom*>(&source);
    if (!z) {
        TZoomPanning::Assign(source);
        return;
    }
    Allow = z->Allow;
    Animated = z->Animated;
    AnimatedSteps = z->AnimatedSteps;
    // Reads the member and not GetBrush, which would create a brush in the source. A source
    // without a brush passes null, and this zoom then drops its own; the pen below is handled
    // alike.
    SetBrush(z->brush_.get());
    Direction = z->Direction;
    KeyShift = z->KeyShift;
    MouseButton = z->MouseButton;
    SetPen(z->pen_.get());
}

// ---- TBackImage ----------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TBackImage, TPlotPicture)
    .Bool("Inside", &TBackImage::GetInside, &TBackImage::SetInside).Default(false)
    .Int("Left", &TBackImage::GetLeft, &TBackImage::SetLeft).Default(0)
    .Enum("Mode", &TBackImage::GetMode, &TBackImage::SetMode).Default(pbmStretch)
    .Int("Top", &TBackImage::GetTop, &TBackImage::SetTop).Default(0)
QMX_END_CLASS()
// clang-format on

void TBackImage::SetInside(bool v) {
    // Only a real change notifies; setting the same value again stays silent. The other three
    // setters follow the same pattern.
    if (v != inside_) {
        inside_ = v;
        NotifyChange();
    }
}
void TBackImage::SetLeft(int v) {
    if (v != left_) {
        left_ = v;
        NotifyChange();
    }
}
void TBackImage::SetMode(TPlotBackImageMode v) {
    if (v != mode_) {
        mode_ = v;
        NotifyChange();
    }
}
void TBackImage::SetTop(int v) {
    if (v != top_) {
        top_ = v;
        NotifyChange();
    }
}

void TBackImage::Assign(const TPersistent& source) {
    if (const auto* b = dynamic_cast<const TBackImage*>(&source)) {
        // The fields are written directly, so the setters send no notification for a half-copied
        // state, and all four are in place before the base class copies its part.
        inside_ = b->inside_;
        left_ = b->left_;
        mode_ = b->mode_;
        top_ = b->top_;
    }
    TPlotPicture::Assign(source);
}

// ---- TCustomPlotPanelExtended --------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TCustomPlotPanelExtended, TCustomPlotPanel)
    .Enum("AllowPanning", &TCustomPlotPanelExtended::AllowPanning).Default(pmBoth)
    .Obj("BackImage", &TCustomPlotPanelExtended::GetBackImage, &TCustomPlotPanelExtended::SetBackImage)
        .Stored([](const TCustomPlotPanelExtended& p) { return p.HasBackImageObject(); })
    .Bool("BackImageInside", &TCustomPlotPanelExtended::GetBackImageInside,
          &TCustomPlotPanelExtended::SetBackImageInside).Default(false)
    .Enum("BackImageMode", &TCustomPlotPanelExtended::GetBackImageMode,
          &TCustomPlotPanelExtended::SetBackImageMode).Default(pbmStretch)
        .Stored([](const TCustomPlotPanelExtended& p) { return p.HasBackImageObject(); })
    .Bool("BackImageTransp", &TCustomPlotPanelExtended::GetBackImageTransp,
          &TCustomPlotPanelExtended::SetBackImageTransp).Default(false)
    .Obj("Gradient", &TCustomPlotPanelExtended::GetGradient, &TCustomPlotPanelExtended::SetGradient)
        .Stored([](const TCustomPlotPanelExtended& p) { return p.HasGradient(); })
    .Enum("ScrollMouseButton", &TCustomPlotPanelExtended::ScrollMouseButton).Default(mbRight)
    .Obj("Zoom", &TCustomPlotPanelExtended::Zoom, &TCustomPlotPanelExtended::SetZoom)
    .Event("OnAfterDraw", &TCustomPlotPanelExtended::OnAfterDraw)
    .Event("OnScroll", &TCustomPlotPanelExtended::OnScroll)
    .Event("OnUndoZoom", &TCustomPlotPanelExtended::OnUndoZoom)
    .Event("OnZoom", &TCustomPlotPanelExtended::OnZoom)
QMX_END_CLASS()
// clang-format on

TCustomPlotPanelExtended::TCustomPlotPanelExtended(TComponent* owner, const TChartCanvasLibrary* library)
    : TCustomPlotPanel(owner, library), zoom_(std::make_unique<TPlotZoom>()) {}

TCustomPlotPanelExtended::~TCustomPlotPanelExtended() = default;

void TCustomPlotPanelExtended::SetZoom(const TPlotZoom* v) {
    // Null is ignored, because the zoom object is made in the constructor and the methods here use
    // zoom_ without checking it.
    if (v) zoom_->Assign(*v);
}

TPlotGradient* TCustomPlotPanelExtended::GetGradient() const {
    if (!gradient_) {
        // The change handler needs a panel it may modify, while this getter is const, hence the
        // cast. The panel owns the gradient, so the captured pointer stays valid for as long as
        // the gradient lives.
        auto* self = const_cast<TCustomPlotPanelExtended*>(this);
        gradient_ = std::make_unique<TPlotGradient>([self](TObject& s) { self->ChildChanged(s); });
    }
    return gradient_.get();
}

void TCustomPlotPanelExtended::SetGradient(const TPlotGradient* v) {
    if (!v) {
        gradient_.reset();
        // A destroyed gradient can no longer report a change, so the repaint is requested here.
        // SetBackImage does the same for the picture.
        Invalidate();
    } else {
        GetGradient()->Assign(*v);
    }
}

TBackImage* TCustomPlotPanelExtended::GetBackImage() const {
    if (!backImage_) {
        auto* self = const_cast<TCustomPlotPanelExtended*>(this);
        backImage_ = std::make_unique<TBackImage>();
        // Connects later changes of the picture to the panel. Creating the object does not ask for
        // a repaint, as it is still without a graphic.
        backImage_->OnChange = [self](TObject& s) { self->ChildChanged(s); };
    }
    return backImage_.get();
}

void TCustomPlotPanelExtended::SetBackImage(const TBackImage* v) {
    if (!v) {
        backImage_.reset();
        Invalidate();
    } else {
        GetBackImage()->Assign(*v);
    }
}

// Asks without creating the object, and answers false while there is no graphic. GetBackImageMode
// below, in contrast, creates the object when there is none.
bool TCustomPlotPanelExtended::GetBackImageInside() const { return HasBackImage() && backImage_->GetInside(); }
void TCustomPlotPanelExtended::SetBackImageInside(bool v) { GetBackImage()->SetInside(v); }
TPlotBackImageMode TCustomPlotPanelExtended::GetBackImageMode() const { return GetBackImage()->GetMode(); }
void TCustomPlotPanelExtended::SetBackImageMode(TPlotBackImageMode v) { GetBackImage()->SetMode(v); }

bool TCustomPlotPanelExtended::GetBackImageTransp() const {
    return HasBackImage() && backImage_->GetGraphic()->Transparent;
}
void TCustomPlotPanelExtended::SetBackImageTransp(bool v) {
    // Transparency belongs to the graphic, so without one the value is dropped: the picture has to
    // be set first. The repaint is requested by hand after the graphic's field is written.
    if (backImage_ && backImage_->GetGraphic()) {
        backImage_->GetGraphic()->Transparent = v;
        Invalidate();
    }
}

bool TCustomPlotPanelExtended::HasBackImage() const { return backImage_ && backImage_->HasGraphic(); }

void TCustomPlotPanelExtended::Assign(const TPersistent& source) {
    if (const auto* p = dynamic_cast<const TCustomPlotPanelExtended*>(&source)) {
        // The members are passed as they are, so a null in the source removes this panel's own
        // object and nothing is created in the source.
        SetBackImage(p->backImage_.get());
        SetGradient(p->gradient_.get());
        AllowPanning = p->AllowPanning;
        ScrollMouseButton = p->ScrollMouseButton;
        zoom_->Assign(*p->zoom_);
    }
    TCustomPlotPanel::Assign(source);
}

void TCustomPlotPanelExtended::CancelZoom() {
    // The handler runs while ZoomApplied still has its old value; the flag is cleared only after
    // it returns. Nothing but the event, the repaint request and the flag happens here, so
    // restoring a view is up to the handler.
    if (OnUndoZoom) OnUndoZoom(*this);
    Invalidate();
    ZoomApplied = false;
}

void TCustomPlotPanelExtended::DrawBackImageIn(const TRect& r, int z) {
    if (HasBackImage()) DrawBackImageInRect(*backImage_, *this, r, z);
}

// ---- background ----------------------------------------------------------------------------
void TCustomPlotPanelExtended::FillRectangle(const TRect& r, TColor color, int corner) {
    if (PrintingActive && !Options().PanelFillWhilePrinting) return;
    if (color == clNone) return;
    TCanvas3D& c = Canvas3D();
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(color);
    c.Pen().SetStyle(psClear);
    // The canvas keeps its gradient between calls. One left active by an earlier drawing is
    // therefore switched off when this panel shows none, or it would take part in this fill too.
    if (gradient_ && gradient_->GetVisible()) {
        if (ICanvasGradient* g = c.GetGradient()) g->AssignGradient(*gradient_);
    } else if (c.IsGradientActive()) {
        c.GetGradient()->SetVisible(false);
    }
    if (corner == 0) c.EraseBackground(r);
    else c.RoundRectOfRect(r, corner, corner);
}

void TCustomPlotPanelExtended::FillPanelBackground(const TRect& r) {
    // Keeps the rectangle flat until the method returns. DrawPanel has already suspended rotation
    // when it calls this, but DrawBackImageInRect calls it as well and does not do so itself.
    TRotationSuspender flat(Canvas3D());
    // The control's own colour: GetPanelColor of a chart answers its back
    // wall's, which colours the plot, not the whole panel.
    FillRectangle(r, GetColor(), GetBorderRound());
}

void TCustomPlotPanelExtended::DrawPanel(TRect r) {
    TCanvas3D& c = Canvas3D();
    c.BeginEntity("Panel", this);
    c.SuspendRotation();
    // The strip that the shadow or emboss leaves free beside the panel is filled with the parent's
    // colour, so it looks like part of the parent. Without a parent the panel's own colour is
    // used.
    const TColor back = static_cast<TColor>(ColorToRGB(GetParent() ? GetParent()->GetColor() : GetColor()));
    TPlotShadow& sh = Shadow();
    if (sh.GetVisible() && sh.GetSize() != 0) {
        FillRectangle(r, back, 0);
        const int h = sh.GetHorizSize(), v = sh.GetVertSize();
        // Makes room on the side the shadow falls to. With h = 4 and Right = 200, the shape is
        // drawn from a rectangle ending at 191, and the later step back by one leaves the panel
        // ending at 192, 2 * h less than before. A negative h moves Left instead, and zero cancels
        // out: one added, one taken back.
        if (h > 0) r.Right -= 2 * h + 1;
        else r.Left += -2 * h + 1;
        if (v > 0) r.Bottom -= 2 * v + 1;
        else r.Top += -2 * v + 1;
        sh.DrawWholeShadow = GetBorderRound() != 0;
        sh.DrawShape(c, r, 0, GetBorderRound(), 0);
        if (h > 0) ++r.Right;
        else --r.Left;
        if (v > 0) ++r.Bottom;
        else --r.Top;
    }
    TPlotEmboss& em = Emboss();
    if (em.GetVisible() && em.GetSize() != 0) {
        FillRectangle(r, back, 0);
        const int h = em.GetHorizSize(), v = em.GetVertSize();
        // The emboss takes its room on the opposite sides: a positive h moves Left, where the
        // shadow moved Right. It starts from the rectangle the shadow has already reduced, so with
        // both visible the margins add up.
        if (h > 0) r.Left += 2 * h + 1;
        else r.Right -= -2 * h + 1;
        if (v > 0) r.Top += 2 * v + 1;
        else r.Bottom -= -2 * v + 1;
        em.DrawWholeShadow = GetBorderRound() != 0;
        em.DrawShape(c, r, 0, GetBorderRound(), 0);
        if (h > 0) --r.Left;
        else ++r.Right;
        if (v > 0) --r.Top;
        else ++r.Bottom;
    }
    // Has to follow the shadow and the emboss, whose inner parts it covers. The picture comes
    // next, unless it is marked as inside, and the frame last so that neither paints over it.
    FillPanelBackground(r);
    if (HasBackImage() && !backImage_->GetInside()) DrawBackImageIn(r, 0);
    DrawFrameAndBevels(r);
    c.ResumeRotation();
    c.EndEntity();
}

void TCustomPlotPanelExtended::DrawZoomRectangle() {
    TCanvas3D& c = Canvas3D();
    // pmNotXor yields the inverse of pen xor screen, so the colour is mixed with the inverted
    // background beforehand and comes out as set. Pen 0x0000FF on 0xC0C0C0: 0x0000FF ^ 0x3F3F3F =
    // 0x3F3FC0, and the inverse of 0x3F3FC0 ^ 0xC0C0C0 is 0x0000FF again. Drawing the same line a
    // second time restores the pixels.
    const TColor back = static_cast<TColor>(ColorToRGB(GetPanelColor())) & 0xFFFFFF;
    if (zoom_->HasBrush()) {
        TPlotZoomBrush& b = *zoom_->GetBrush();
        SetBrushCanvas(b.GetColor() ^ (0xFFFFFF - back), b, back);
    } else {
        c.Brush().SetStyle(bsClear);
    }
    TPlotZoomPen& pen = *zoom_->GetPen();
    // The mode has to be on the pen before it is selected into the canvas. GetPen creates the pen
    // if none was set, so the outline is drawn in any case.
    pen.SetMode(pmNotXor);
    c.SelectPenWithColor(pen, pen.GetColor() ^ (0xFFFFFF - back));
    if (!zoom_->HasBrush() || zoom_->GetBrush()->GetStyle() == bsClear) c.SetBackMode(kBackModeTransparent);
    c.Rectangle(zoom_->AnchorX, zoom_->AnchorY, zoom_->DragX, zoom_->DragY);
}

// ---- old stream names ----------------------------------------------------------------------
void TCustomPlotPanelExtended::ReadPrintMargins(TReader& reader) {
    // Exactly four integers, taken only when all are there.
    reader.ReadListBegin();
    int m[4];
    for (int& v : m) v = reader.ReadInteger();
    reader.ReadListEnd();
    PrintMargins = TRect{m[0], m[1], m[2], m[3]};
}

void TCustomPlotPanelExtended::WritePrintMargins(TWriter& writer) const {
    writer.WriteListBegin();
    // Left, top, right, bottom is the order in which ReadPrintMargins takes the values back.
    writer.WriteInteger(PrintMargins.Left);
    writer.WriteInteger(PrintMargins.Top);
    writer.WriteInteger(PrintMargins.Right);
    writer.WriteInteger(PrintMargins.Bottom);
    writer.WriteListEnd();
}

void TCustomPlotPanelExtended::DefineProperties(TFiler& filer) {
    TCustomPlotPanel::DefineProperties(filer);
    // This name and the next two have a reader but no writer: older streams still load into the
    // zoom object, and the names are not written again.
    filer.DefineProperty(
        "AllowZoom", [this](TReader& r) { zoom_->Allow = r.ReadBoolean(); }, nullptr, false);
    filer.DefineProperty(
        "AnimatedZoom", [this](TReader& r) { zoom_->Animated = r.ReadBoolean(); }, nullptr, false);
    filer.DefineProperty(
        "AnimatedZoomSteps", [this](TReader& r) { zoom_->AnimatedSteps = r.ReadInteger(); }, nullptr, false);
    // Margins of 15 on all four sides count as the default and are not written.
    const bool differs = PrintMargins != TRect{15, 15, 15, 15};
    filer.DefineProperty(
        "PrintMargins", [this](TReader& r) { ReadPrintMargins(r); }, [this](TWriter& w) { WritePrintMargins(w); },
        differs);
}

// ---- back image placement ------------------------------------------------------------------
namespace {

TRect ProjectAtDepth(TCustomPlotPanel& panel, const TRect& r, int z) {
    TRect p = panel.Canvas3D().ProjectRect(r, z);
    if (!panel.GetView3D()) ++p.Top;
    return p;
}

}  // namespace

// Stretching fills r and returns early, without a clip. The other modes keep the picture's own
// size and share the clip, the projection and the measuring below. r is a copy, so moving it does
// not affect the caller.
void DrawBackImageInRect(TBackImage& b, TCustomPlotPanel& panel, TRect r, int z) {
    const TGraphic* g = b.FilteredGraphic();
    if (!g || g->Empty()) return;
    TCanvas3D& c = panel.Canvas3D();
    const bool ortho = c.IsOrthogonal();
    if (b.GetMode() == pbmStretch) {
        if (z != 0 && ortho) {
            c.StretchDraw(ProjectAtDepth(panel, r, z), g);
        } else if (z != 0) {
            c.DrawBitmapOnPlane(r, g, cpZ, z);
        } else {
            c.StretchDraw(r, g);
        }
        return;
    }
    bool clipped = false;
    if (panel.CanDrawSmoothEffects()) {
        // The clip is set from r as passed in, before the projection below changes it.
        if (z != 0) c.ClipToCube(r, 0, panel.DepthPixels);
        else c.ClipToRect(r);
        clipped = true;
    }
    // Removes the clip on each way out from here, the early returns of the tile mode included, and
    // only if one was set.
    struct Unclip {
        TCanvas3D& c;
        bool on;
        ~Unclip() {
            if (on) c.RemoveClip();
        }
    } unclip{c, clipped};
    if (z != 0 && panel.View3DOptions().GetOrthogonal()) r = ProjectAtDepth(panel, r, z);
    // Measured after the projection, so tiling and centring work with the size r has on the
    // canvas.
    const int w = r.Right - r.Left, h = r.Bottom - r.Top;
    const int pw = g->GetWidth(), ph = g->GetHeight();
    const bool onPlane = z != 0 && !ortho;
    if (b.GetMode() == pbmTile) {
        // A step of zero would keep the loops below from ending.
        if (pw <= 0 || ph <= 0) return;
        // Tiles start at the upper left and keep their full size: a picture 40 wide in an area of
        // 100 is drawn at 0, 40 and 80, and the last one reaches to 120, where the clip, if set,
        // cuts it at 100.
        for (int y = 0; y < h; y += ph)
            for (int x = 0; x < w; x += pw) {
                if (z > 0 && !ortho)
                    c.DrawBitmapOnPlane(TRect{r.Left + x, r.Top + y, r.Left + x + pw, r.Top + y + ph}, g, cpZ, z);
                else c.Draw(r.Left + x, r.Top + y, g);
            }
        return;
    }
    // In the two remaining modes the picture may leave part of r uncovered, so the background is
    // painted first.
    if (auto* ext = dynamic_cast<TCustomPlotPanelExtended*>(&panel)) ext->FillPanelBackground(r);
    if (b.GetMode() == pbmCustom) {
        r.Left += b.GetLeft();
        r.Top += b.GetTop();
        r.Right = r.Left + pw;
        r.Bottom = r.Top + ph;
    } else {
        // Centres the picture. At 40 wide in an area of 100, dx is -30 and both sides move inward
        // by 30; at 140 wide, dx is 20 and both sides move outward by 20.
        const int dx = (pw - w) / 2, dy = (ph - h) / 2;
        r = TRect{r.Left - dx, r.Top - dy, r.Right + dx, r.Bottom + dy};
    }
    // Draw uses only the upper left corner and the picture's own size; the plane drawing needs the
    // whole rectangle.
    if (onPlane) c.DrawBitmapOnPlane(r, g, cpZ, z);
    else c.Draw(r.Left, r.Top, g);
}

}  // namespace qmx
