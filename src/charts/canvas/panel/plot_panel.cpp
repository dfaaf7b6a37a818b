/*
 * A panel that draws itself through a replaceable 3D canvas, on screen as well as into bitmaps,
 * metafiles and print canvases. Screen and export output share one pass, Draw, which settles the
 * bounds and the plot rectangle before the content is drawn. Paint first tries to reuse the
 * buffered picture, and Invalidate marks that picture stale, but only while RepaintEnabled is on.
 * Exports run through DrawToCanvas, which changes shared canvas state and puts it back through
 * scope guards, so the order of its locals matters. Mouse input goes to the inherited handlers
 * first and then to the listeners, with StopMouse as the shared signal to end processing.
 */
#include "charts/canvas/panel.h"
#include "charts/canvas/panel/plot_panel_p.h"
#include "charts/canvas/resource_fonts_p.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/components/component_stream.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/clipboard.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/metafile_svg.h"
#include "platform/graphics/picture.h"
#include "platform/graphics/printers.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

// ---- TZoomPanning ------------------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TZoomPanning, TPersistent)
QMX_END_CLASS()
// clang-format on

void TZoomPanning::Start(int x, int y) {
    // Both corners begin at the pressed point, so a press without a move gives an empty rectangle.
    AnchorX = DragX = x;
    AnchorY = DragY = y;
    Dragging = true;
}

// Each axis is sorted on its own: anchor (50,10) and drag (20,40) become anchor (20,10) and drag
// (50,40). Afterwards the anchor is the top left corner and no longer tells where the drag began.
void TZoomPanning::OrderCorners() {
    if (AnchorX > DragX) std::swap(AnchorX, DragX);
    if (AnchorY > DragY) std::swap(AnchorY, DragY);
}

// ---- TCustomPanelNoCaption -------------------------------------------------------------------
// clang-format off
QMX_BEGIN_CLASS(TCustomPanelNoCaption, TCustomPanel)
QMX_END_CLASS()
// clang-format on

// The platform panel never sets its caption from the component name, so
// nothing is to be removed here.
TCustomPanelNoCaption::TCustomPanelNoCaption(TComponent* owner) : TCustomPanel(owner) {}

// ---- TCustomPlotPanel ------------------------------------------------------------------------
namespace {

// Built on the first call and shared by the panels that were given no library.
const TChartCanvasLibrary& DefaultPanelOptions() {
    static const TChartCanvasLibrary options;
    return options;
}

// The frame pen: hidden, flat ends, and flat recorded as its default.
class TPanelBorderPen : public TChartHiddenPen {
public:
    explicit TPanelBorderPen(TChangeHandler onChange) : TChartHiddenPen(std::move(onChange)) {
        SetEndStyle(esFlat);
        defaultEndStyle_ = esFlat;
    }
};

}  // namespace

// clang-format off
QMX_BEGIN_CLASS(TCustomPlotPanel, TCustomPanelNoCaption)
    .Obj("Border", &TCustomPlotPanel::Border, &TCustomPlotPanel::SetBorder)
    .Int("BorderRound", &TCustomPlotPanel::GetBorderRound, &TCustomPlotPanel::SetBorderRound).Default(0)
    .Bool("BufferedDisplay", &TCustomPlotPanel::GetBufferedDisplay, &TCustomPlotPanel::SetBufferedDisplay)
        .Default(true)
    .Obj("Emboss", &TCustomPlotPanel::Emboss, &TCustomPlotPanel::SetEmboss)
    .Int("MarginLeft", [](const TCustomPlotPanel& p) { return p.GetMargin(0); },
         [](TCustomPlotPanel& p, int v) { p.SetMargin(0, v); }).Default(3)
    .Int("MarginTop", [](const TCustomPlotPanel& p) { return p.GetMargin(1); },
         [](TCustomPlotPanel& p, int v) { p.SetMargin(1, v); }).Default(4)
    .Int("MarginRight", [](const TCustomPlotPanel& p) { return p.GetMargin(2); },
         [](TCustomPlotPanel& p, int v) { p.SetMargin(2, v); }).Default(3)
    .Int("MarginBottom", [](const TCustomPlotPanel& p) { return p.GetMargin(3); },
         [](TCustomPlotPanel& p, int v) { p.SetMargin(3, v); }).Default(4)
    .Enum("MarginUnits", &TCustomPlotPanel::GetMarginUnits, &TCustomPlotPanel::SetMarginUnits).Default(muPercent)
    .Bool("Monochrome", &TCustomPlotPanel::GetMonochrome, &TCustomPlotPanel::SetMonochrome).Default(false)
    .Bool("PrintProportional", &TCustomPlotPanel::PrintProportional).Default(true)
    .Int("PrintResolution", &TCustomPlotPanel::PrintResolution).Default(0)
    .Obj("Shadow", &TCustomPlotPanel::Shadow, &TCustomPlotPanel::SetShadow)
    .Bool("View3D", &TCustomPlotPanel::GetView3D, &TCustomPlotPanel::SetView3D).Default(true)
    .Obj("View3DOptions", &TCustomPlotPanel::View3DOptions, &TCustomPlotPanel::SetView3DOptions)
    .Enum("BevelInner", &TCustomPanel::GetBevelInner, &TCustomPanel::SetBevelInner).Default(bvNone)
    .Enum("BevelOuter", &TCustomPanel::GetBevelOuter, &TCustomPanel::SetBevelOuter).Default(bvRaised)
    .Int("BevelWidth", &TCustomPanel::GetBevelWidth, &TCustomPanel::SetBevelWidth).Default(1)
    .Int("BorderWidth", &TCustomPanel::GetBorderWidth, &TCustomPanel::SetBorderWidth).Default(0)
    .Int("Color", &TControl::GetColor, &TControl::SetColor).Default(clBtnFace).Idents(ColorPropertyType())
QMX_END_CLASS()
// clang-format on

TCustomPlotPanel::TCustomPlotPanel(TComponent* owner, const TChartCanvasLibrary* library)
    : TCustomPanelNoCaption(owner), library_(library) {
    // canvas_ is still null here, so Invalidate and BoundsChanged test it before use. Keep those
    // tests if the order of this constructor changes.
    SetBounds(0, 0, 400, 250);
    view3DOptions_ = std::make_unique<TView3DOptions>([this] { Invalidate(); });
    // Attached to the window image on first drawing (Canvas3D): a chart's
    // image is as large as the chart, and many are made that are never shown.
    canvas_ = std::make_unique<TPlotCanvas3D>(library_);
    SavedCursor = GetCursor();
    panning_ = std::make_unique<TZoomPanning>();
    // Shadow, emboss and border share this handler; ChildChanged receives the sender and so can
    // tell which of them changed.
    auto changed = [this](TObject& sender) { ChildChanged(sender); };
    shadow_ = std::make_unique<TPlotShadow>(changed);
    emboss_ = std::make_unique<TPlotEmboss>(changed);
    border_ = std::make_unique<TPanelBorderPen>(changed);
    RepaintEnabled = true;
}

TCustomPlotPanel::~TCustomPlotPanel() {
    // Marked first, so that BroadcastEvent returns at once and no listener is called with a panel
    // that is being taken apart.
    IncludeState(csDestroying);
    // Freed by hand while the other members still exist, instead of in the order of member
    // destruction.
    canvas_.reset();
}

// The library is held by pointer and not copied, so it must outlive the panel.
const TChartCanvasLibrary& TCustomPlotPanel::Options() const { return library_ ? *library_ : DefaultPanelOptions(); }

// Null is ignored and the contents are copied into the existing object, so a pointer to the border
// stays valid. SetEmboss, SetShadow and SetView3DOptions work the same way.
void TCustomPlotPanel::SetBorder(const TChartHiddenPen* v) {
    if (v) border_->Assign(*v);
}

void TCustomPlotPanel::SetBorderRound(int v) {
    if (v == borderRound_) return;
    borderRound_ = v;
    // While loading, the region is left to Loaded, which applies it once the properties have been
    // read.
    if (!IsLoading()) ApplyRoundRegion();
    Invalidate();
}

// Attaches the window canvas on first use; the cast is needed because this getter is const while
// WindowCanvas is not. A canvas that already has a target keeps it, even if that is not the
// window.
TCanvas3D& TCustomPlotPanel::Canvas3D() const {
    if (!canvas_->ReferenceCanvas()) canvas_->AttachCanvas(&const_cast<TCustomPlotPanel*>(this)->WindowCanvas());
    return *canvas_;
}

// Buffering and monochrome are kept by the canvas, not by the panel, so after ReplaceCanvas these
// getters answer for the new canvas.
bool TCustomPlotPanel::GetBufferedDisplay() const { return canvas_->GetBufferedDisplay(); }
void TCustomPlotPanel::SetBufferedDisplay(bool v) { canvas_->SetBufferedDisplay(v); }
bool TCustomPlotPanel::GetMonochrome() const { return canvas_->GetMonochrome(); }
void TCustomPlotPanel::SetMonochrome(bool v) { canvas_->SetMonochrome(v); }

void TCustomPlotPanel::SetEmboss(const TPlotEmboss* v) {
    if (v) emboss_->Assign(*v);
}
void TCustomPlotPanel::SetShadow(const TPlotShadow* v) {
    if (v) shadow_->Assign(*v);
}
void TCustomPlotPanel::SetView3DOptions(const TView3DOptions* v) {
    if (v) view3DOptions_->Assign(*v);
}

// The margin numbers are not converted: a left margin of 3 on a panel 400 wide is 12 pixels in
// percent units and 3 pixels after switching to muPixels.
void TCustomPlotPanel::SetMarginUnits(TPlotUnits v) {
    if (v == MarginUnits) return;
    MarginUnits = v;
    Invalidate();
}

void TCustomPlotPanel::SetView3D(bool v) {
    // ChangeBooleanField makes the same test, but without this one listeners would get an event
    // even when nothing changed. The field is set before the broadcast, so they read the new
    // value.
    if (v == view3D_) return;
    ChangeBooleanField(view3D_, v);
    BroadcastEventClass<TPlotView3DEvent>();
}

// The reference is the caller's own field, written before Invalidate so that a repaint finds the
// new value. Setting an equal value costs no repaint; the other Change methods follow the same
// pattern.
void TCustomPlotPanel::ChangeStringField(std::string& var, const std::string& v) {
    if (var != v) {
        var = v;
        Invalidate();
    }
}
// The comparison is exact, with no tolerance. NaN differs from itself, so storing NaN again counts
// as a change and asks for a repaint.
void TCustomPlotPanel::ChangeDoubleField(double& var, double v) {
    if (var != v) {
        var = v;
        Invalidate();
    }
}
void TCustomPlotPanel::ChangeColorField(TColor& var, TColor v) {
    if (var != v) {
        var = v;
        Invalidate();
    }
}
void TCustomPlotPanel::ChangeBooleanField(bool& var, bool v) {
    if (var != v) {
        var = v;
        Invalidate();
    }
}
void TCustomPlotPanel::ChangeIntegerField(int& var, int v) {
    if (var != v) {
        var = v;
        Invalidate();
    }
}

void TCustomPlotPanel::Invalidate() {
    // A request made while repainting is off is dropped, not remembered. Code that switches it off
    // must call Invalidate itself after switching it on, as ReadState does.
    if (!RepaintEnabled) return;
    // Without this, Paint could copy the old buffered picture instead of drawing again.
    if (canvas_) canvas_->Invalidate();
    TCustomPanelNoCaption::Invalidate();
}

// Takes ownership of the new canvas; null leaves the current one in place. The new canvas is
// attached only if the old one was, otherwise Canvas3D does it on first use.
void TCustomPlotPanel::ReplaceCanvas(std::unique_ptr<TCanvas3D> canvas) {
    if (!canvas) return;
    if (canvas_ && canvas_->ReferenceCanvas()) canvas->AttachCanvas(&WindowCanvas());
    if (canvas_) {
        // Invalidate calls made while the settings are copied are dropped; a single one follows
        // once the new canvas is in place.
        TValueScope off(RepaintEnabled, false);
        canvas->CopySettingsFrom(*canvas_);
    }
    canvas_ = std::move(canvas);
    if (RepaintEnabled) Invalidate();
}

// Copies panel settings only from another plot panel; other sources go to the base class. For a
// plot panel the base Assign is not called, so bounds and bevels stay as they are.
void TCustomPlotPanel::Assign(const TPersistent& source) {
    const auto* p = dynamic_cast<const TCustomPlotPanel*>(&source);
    if (!p) {
        TCustomPanelNoCaption::Assign(source);
        return;
    }
    border_->Assign(*p->border_);
    SetBorderRound(p->borderRound_);
    SetBufferedDisplay(p->GetBufferedDisplay());
    PrintMargins = p->PrintMargins;
    PrintProportional = p->PrintProportional;
    PrintResolution = p->PrintResolution;
    for (int i = 0; i < 4; ++i) margins_[i] = p->margins_[i];
    MarginUnits = p->MarginUnits;
    SetMonochrome(p->GetMonochrome());
    emboss_->Assign(*p->emboss_);
    shadow_->Assign(*p->shadow_);
    // Written straight to the field, so unlike SetView3D this sends no TPlotView3DEvent.
    view3D_ = p->view3D_;
    view3DOptions_->Assign(*p->view3DOptions_);
    SetColor(p->GetColor());
}

// The platform has no query of the cursor: the last position a mouse event
// brought is where the mouse is as far as the panel can know.
TPoint TCustomPlotPanel::GetMouseClientPos() const { return lastMouse_; }

// Only an exact match of the two colours is replaced: a black hatch on black turns white, and a
// red one on red turns black. A solid brush keeps its colour.
void TCustomPlotPanel::SetBrushCanvas(TColor fill, const TChartBrush& brush, TColor background) {
    // A hatch in the colour of what is behind it would vanish.
    if (brush.GetStyle() != bsSolid && fill == background) fill = background != 0 ? 0 : 0xFFFFFF;
    Canvas3D().SelectBrushColors(brush, fill, background);
}

// On screen the answer is yes unless the canvas is a true 3D one. Printing and metafiling each
// need their own option, and if both are active one permission is enough.
bool TCustomPlotPanel::CanDrawSmoothEffects() const {
    if (Canvas3D().IsTrue3DCanvas()) return false;
    const bool metafiling = Canvas3D().Metafiling;
    if (!PrintingActive && !metafiling) return true;
    if (PrintingActive && Options().PanelClipWhilePrinting) return true;
    if (metafiling && Options().PanelClipWhileMetafiling) return true;
    return false;
}

// Without a parent the plain width and height are used, so a panel that was never placed in a
// window can still be exported.
TRect TCustomPlotPanel::GetPanelRect() const {
    if (GetParent()) return ClientRect();
    return TRect{0, 0, GetWidth(), GetHeight()};
}

void TCustomPlotPanel::DrawClient() {
    if (GetColor() == clNone && GetBufferedDisplay()) {
        // A transparent panel draws straight onto the window image, which
        // starts clear on every paint; an off-screen bitmap would be opaque.
        Canvas3D().SetBufferedDisplay(false);
        // Turns buffering on again when the block is left, also by an exception. The fixed true is
        // right because this branch is entered only with buffering on.
        struct Back {
            TCanvas3D& c;
            ~Back() { c.SetBufferedDisplay(true); }
        } back{Canvas3D()};
        Draw(&WindowCanvas(), GetPanelRect());
        return;
    }
    Draw(&WindowCanvas(), GetPanelRect());
}

void TCustomPlotPanel::Paint() {
    // Printing uses the same canvas, PassBounds and PlotRect, so a paint in the middle of it would
    // overwrite them.
    if (PrintingActive) return;
    // Only a TPlotCanvas3D can repeat its buffered picture; with another kind of canvas each paint
    // runs the full drawing pass.
    auto* c = dynamic_cast<TPlotCanvas3D*>(&Canvas3D());
    if (c) {
        // The buffered picture goes to this paint's canvas: a PaintTo before
        // left its own canvas attached, which may be gone by now.
        c->AttachCanvas(&WindowCanvas());
        if (c->RedrawFromBuffer()) return;
    }
    DrawClient();
}

// ---- drawing pass --------------------------------------------------------------------------
void TCustomPlotPanel::Draw(TCanvas* dest, const TRect& r) {
    // The steps depend on each other: the projection yields the bounds, CalcPlotRect takes the
    // margins off them, and the metrics correct and measure the result before InternalDraw uses
    // it. ShowBuffer comes last, when the picture is complete.
    PassBounds = Canvas3D().InitProjection(dest, view3DOptions_.get(), GetColor(), view3D_, r);
    CalcPlotRect();
    UpdateChartRectMetrics();
    InternalDraw(PassBounds);
    Canvas3D().ShowBuffer(dest, &WindowCanvas(), r);
}

// Adds up what lies between the panel edge and its content. A border width of 5, two bevels of
// width 2 and a visible border pen of 3 give 5 + 2 + 2 + 3 = 12 pixels.
int TCustomPlotPanel::FrameWidth() const {
    int frame = GetBorderWidth();
    if (GetBevelInner() != bvNone) frame += GetBevelWidth();
    if (GetBevelOuter() != bvNone) frame += GetBevelWidth();
    if (border_->GetVisible()) frame += border_->GetWidth();
    return frame;
}

void TCustomPlotPanel::CalcPlotRect() {
    // A fixed rectangle was set from outside and must not be replaced by the margins.
    if (FixedPlotRect) return;
    const int w = PassBounds.Right - PassBounds.Left, h = PassBounds.Bottom - PassBounds.Top;
    const int frame = FrameWidth();
    // Percentages refer to the whole pass bounds, not to the area inside the frame, and are cut to
    // whole pixels. With bounds of 400 by 250, a frame of 1 and margins 3, 4, 3, 4 the result is
    // 13, 11, 387, 239.
    auto px = [&](int m, int s) { return MarginUnits == muPixels ? m : m * s / 100; };
    PlotRect = TRect{PassBounds.Left + frame + px(margins_[0], w), PassBounds.Top + frame + px(margins_[1], h),
                     PassBounds.Right - frame - px(margins_[2], w), PassBounds.Bottom - frame - px(margins_[3], h)};
    if (shadow_->GetVisible()) {
        const int hs = shadow_->GetHorizSize(), vs = shadow_->GetVertSize();
        // Room is taken on the side the shadow falls on. A size of 3 moves the right edge in by 6;
        // a size of -3 moves the left edge in by 6, since subtracting a negative adds.
        if (hs > 0) PlotRect.Right -= 2 * hs;
        else PlotRect.Left -= 2 * hs;
        if (vs > 0) PlotRect.Bottom -= 2 * vs;
        else PlotRect.Top -= 2 * vs;
    }
    if (emboss_->GetVisible()) {
        const int hs = emboss_->GetHorizSize(), vs = emboss_->GetVertSize();
        if (hs > 0) PlotRect.Left -= 2 * hs;
        else PlotRect.Right -= 2 * hs;
        if (vs > 0) PlotRect.Top -= 2 * vs;
        else PlotRect.Bottom -= 2 * vs;
    }
}

// Large margins can make the edges meet or cross. Crossed edges, such as left 220 and right 180,
// leave a width of 1, while edges that meet fall back to the panel's own size. A fixed rectangle
// is only measured, not corrected.
void TCustomPlotPanel::UpdateChartRectMetrics() {
    if (!FixedPlotRect) {
        PlotRect.Left = std::max(PlotRect.Left, PassBounds.Left);
        PlotRect.Top = std::max(PlotRect.Top, PassBounds.Top);
        if (PlotRect.Right < PlotRect.Left) PlotRect.Right = PlotRect.Left + 1;
        else if (PlotRect.Right == PlotRect.Left) PlotRect.Right = PlotRect.Left + GetWidth();
        if (PlotRect.Bottom < PlotRect.Top) PlotRect.Bottom = PlotRect.Top + 1;
        else if (PlotRect.Bottom == PlotRect.Top) PlotRect.Bottom = PlotRect.Top + GetHeight();
    }
    PlotWidth = PlotRect.Right - PlotRect.Left;
    PlotHeight = PlotRect.Bottom - PlotRect.Top;
    PlotXCenter = (PlotRect.Left + PlotRect.Right) / 2;
    PlotYCenter = (PlotRect.Top + PlotRect.Bottom) / 2;
}

// The rectangle is passed by reference and comes back smaller, so the caller can draw the next
// ring inside this one.
void DrawPanelBevel(TCanvas3D& canvas, TRect& r, TPanelBevel k, int round, int width) {
    if (k == bvNone) return;
    if (round > 0) {
        canvas.Pen().SetColor(k == bvLowered ? clBtnShadow : clBtnHighlight);
        // The rounded form is a single line in one colour. The rectangle shrinks by 1 and then by
        // the bevel width, so 0, 0, 100, 50 with width 2 ends as 3, 3, 97, 47.
        r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
        canvas.RoundRectOfRect(r, round, round);
        r = TRect{r.Left + width, r.Top + width, r.Right - width, r.Bottom - width};
        return;
    }
    // bvSpace draws highlight on both sides, as earlier versions did.
    const TColor topLeft = k == bvLowered ? clBtnShadow : clBtnHighlight;
    // bvRaised is light at the top left and dark at the bottom right, bvLowered the reverse, as if
    // lit from the top left.
    const TColor bottomRight = k == bvRaised ? clBtnShadow : clBtnHighlight;
    canvas.DrawFrame3D(r, topLeft, bottomRight, width);
}

// Works from the outside in on its own copy of the rectangle: border pen, outer bevel, a band of
// the border width, inner bevel.
void TCustomPlotPanel::DrawFrameAndBevels(TRect r) {
    // Rotation is suspended for the whole method, so the frame stays flat around a rotated 3D
    // view.
    TRotationSuspender flat(Canvas3D());
    // With a filled brush the rectangles below would paint over what is already on the panel.
    Canvas3D().Brush().SetStyle(bsClear);
    if (border_->GetVisible()) {
        int w;
        if (border_->GetSmallDots()) {
            w = 1;
        } else {
            // A wide pen is centred on its path, so the path moves in by about half the pen. With
            // width 5, w is 4, the edges move in by 2 and w becomes 2; the plain rectangle then
            // raises it to 3, and the final inset of 2 + 3 clears the whole pen.
            w = border_->GetWidth() - 1;
            if (w > 0) {
                r.Left += w / 2 + w % 2;
                r.Top += w / 2 + w % 2;
                r.Right -= w / 2;
                r.Bottom -= w / 2;
                w /= 2;
            }
        }
        Canvas3D().SelectPenWithColor(*border_, border_->GetColor());
        if (borderRound_ > 0) {
            r.Right -= 1;
            r.Bottom -= 1;
            Canvas3D().RoundRectOfRect(r, borderRound_, borderRound_);
        } else {
            Canvas3D().RectangleOfRect(r);
            if (!border_->GetSmallDots()) ++w;
        }
        r = TRect{r.Left + w, r.Top + w, r.Right - w, r.Bottom - w};
    }
    if (!(PrintingActive && !Options().PanelFillWhilePrinting)) {
        // Selecting the border pen may have left a dash style or a larger width, which the bevel
        // lines must not take over.
        Canvas3D().Pen().SetStyle(psSolid);
        Canvas3D().Pen().SetWidth(1);
        Canvas3D().Pen().SetMode(pmCopy);
        DrawPanelBevel(Canvas3D(), r, GetBevelOuter(), borderRound_, GetBevelWidth());
        // Drawn in the panel colour on both sides, so the band looks like an empty gap between the
        // two bevels.
        if (GetBorderWidth() > 0) Canvas3D().DrawFrame3D(r, GetColor(), GetColor(), GetBorderWidth());
        DrawPanelBevel(Canvas3D(), r, GetBevelInner(), borderRound_, GetBevelWidth());
    }
}

// ---- rounded region ------------------------------------------------------------------------
void TCustomPlotPanel::ApplyRoundRegion() {
    // BoundsChanged also ends up here, so the busy flag stops a size notice raised by
    // SetWindowRegion from starting the work again. Without a parent nothing is applied.
    if (!GetParent() || regionBusy_) return;
    TValueScope busy(regionBusy_, true);
    if (borderRound_ > 0) {
        const TRegion region = TRegion::FromRoundRect(TRect{0, 0, GetWidth(), GetHeight()}, borderRound_, borderRound_);
        SetWindowRegion(&region);
    } else {
        // Needed when the rounding goes back to 0, to take off the region set before.
        SetWindowRegion(nullptr);
    }
    // Calls the inherited method on purpose: only the window shape changed, so the buffered
    // picture is not marked stale, and RepaintEnabled is not asked.
    TCustomPanelNoCaption::Invalidate();
}

void TCustomPlotPanel::Loaded() {
    TCustomPanelNoCaption::Loaded();
    // The constructor saved the cursor before any properties were read; it is taken again because
    // MouseLeave puts this value back.
    SavedCursor = GetCursor();
    if (borderRound_ > 0) ApplyRoundRegion();
}

void TCustomPlotPanel::BoundsChanged() {
    TCustomPanelNoCaption::BoundsChanged();
    // The off-screen image of another size no longer shows the panel: the
    // next paint draws again instead of copying it.
    const TRect r = GetPanelRect();
    if (canvas_ && (canvas_->Bounds.Width() != r.Width() || canvas_->Bounds.Height() != r.Height()))
        canvas_->Invalidate();
    // The region is cut for one width and height, so a resize needs a new one. During loading this
    // is left to Loaded.
    if (borderRound_ > 0 && !IsLoading()) ApplyRoundRegion();
}

// ---- streams -------------------------------------------------------------------------------
void TCustomPlotPanel::ReadState(TReader& reader) {
    // The setters called for the stored properties would each ask for a repaint; these requests
    // are dropped and one follows at the end.
    TValueScope off(RepaintEnabled, false);
    try {
        TCustomPanelNoCaption::ReadState(reader);
    } catch (...) {
        // The scope guard is still active here, so the flag is raised by hand, or Invalidate would
        // do nothing. The normal path below does the same; the guard then puts back the value from
        // before the read.
        RepaintEnabled = true;
        Invalidate();
        throw;
    }
    RepaintEnabled = true;
    Invalidate();
}

void TCustomPlotPanel::ReadBorderStyle(TReader& reader) {
    // Any identifier is taken; another kind of value is a reading error.
    border_->SetVisible(reader.ReadIdent() == "bsSingle");
}

void TCustomPlotPanel::DefineProperties(TFiler& filer) {
    TCustomPanelNoCaption::DefineProperties(filer);
    // The null writer makes this read-only: BorderStyle from a stream sets the visibility of the
    // border pen but is not written out again.
    filer.DefineProperty(
        "BorderStyle", [this](TReader& r) { ReadBorderStyle(r); }, nullptr, false);
}

// ---- listeners and mouse -------------------------------------------------------------------
void TCustomPlotPanel::BroadcastEvent(TPlotEvent& event) {
    if (IsDestroying()) return;
    event.Sender = this;
    const bool isMouse = dynamic_cast<TPlotMouseEvent*>(&event) != nullptr;
    // A listener may remove itself or another while hearing the event: go
    // over a copy and skip the ones no longer listed.
    std::vector<IPanelEventListener*> listeners;
    listeners.reserve(static_cast<size_t>(ListenerList.Count()));
    for (int i = 0; i < ListenerList.Count(); ++i) listeners.push_back(ListenerList.GetListener(i));
    for (auto* l : listeners) {
        // Only the pointer is compared, so a listener that was removed and then deleted during the
        // broadcast is not touched. One added meanwhile is not in the copy and first hears the
        // next event.
        if (ListenerList.IndexOf(l) < 0) continue;
        l->PlotEvent(event);
        // StopMouse ends the round for mouse events only; other events go on to the remaining
        // listeners.
        if (isMouse && StopMouse) break;
    }
}

// The kind is 0 for a press, 1 for a release and 2 for a move. Without listeners no event is built
// and the counter does not move.
void TCustomPlotPanel::BroadcastMouse(uint8_t kind, TMouseButton button, TShiftState shift, int x, int y) {
    if (ListenerList.Count() == 0) return;
    TPlotMouseEvent e(this);
    ++mouseEventsMade_;
    e.Kind = kind;
    e.Button = button;
    e.Shift = shift;
    e.X = x;
    e.Y = y;
    BroadcastEvent(e);
}

void TCustomPlotPanel::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    lastMouse_ = TPoint{x, y};
    // Cleared before each event so that a stop from an earlier one has no effect. The inherited
    // call runs first, and a handler in it can set the flag to keep the press from the listeners.
    StopMouse = false;
    TCustomPanelNoCaption::DoMouseDown(button, shift, x, y);
    if (!StopMouse) BroadcastMouse(0, button, shift, x, y);
}

void TCustomPlotPanel::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    lastMouse_ = TPoint{x, y};
    StopMouse = false;
    TCustomPanelNoCaption::DoMouseUp(button, shift, x, y);
    // Unlike a press, a release is passed on without testing StopMouse; if a handler has set it,
    // the broadcast ends after the first listener called.
    BroadcastMouse(1, button, shift, x, y);
}

void TCustomPlotPanel::DoMouseMove(TShiftState shift, int x, int y) {
    lastMouse_ = TPoint{x, y};
    StopMouse = false;
    TCustomPanelNoCaption::DoMouseMove(shift, x, y);
    // A move has no button of its own, so mbLeft merely fills the parameter; the shift state
    // carries what is held down. Moves are not broadcast at design time.
    if (!IsDesigning()) BroadcastMouse(2, mbLeft, shift, x, y);
}

void TCustomPlotPanel::DblClick() {
    StopMouse = false;
    TCustomPanelNoCaption::DblClick();
    // A handler that set StopMouse ends the processing here.
    if (StopMouse) return;
}

void TCustomPlotPanel::MouseLeave() {
    SetCursor(SavedCursor);
    // Leaving the panel ends a running drag, so it does not continue when the mouse comes back.
    panning_->Dragging = false;
    BroadcastEventClass<TMouseLeaveEvent>();
    TCustomPanelNoCaption::MouseLeave();
}

// ---- output --------------------------------------------------------------------------------
void TCustomPlotPanel::DrawToCanvas(TCanvas& dest, const TRect& r, bool metafiling) {
    auto* c3 = dynamic_cast<TPlotCanvas3D*>(&Canvas3D());
    const bool buffered = GetBufferedDisplay();
    const bool metaSaved = canvas_->Metafiling;
    // Declared before the RepaintEnabled scope below and so destroyed after it: repainting is back
    // to its earlier value when this Invalidate runs, and the request is not lost. It also runs
    // when drawing throws.
    struct Restore {
        TCustomPlotPanel& p;
        TPlotCanvas3D* c3;
        bool buffered;
        bool metafiling;
        ~Restore() {
            p.canvas_->Metafiling = metafiling;
            p.SetBufferedDisplay(buffered);
            if (c3) {
                c3->KeepBitmapWhileUnbuffered = false;
                p.Invalidate();
            }
        }
    } restore{*this, c3, buffered, metaSaved};
    // Only switched on here, so a canvas that is already metafiling stays so when called with
    // false.
    if (metafiling) canvas_->Metafiling = true;
    if (c3) c3->KeepBitmapWhileUnbuffered = true;
    // Without a buffer the pass draws straight onto the destination.
    SetBufferedDisplay(false);
    TValueScope off(RepaintEnabled, false);
    Draw(&dest, r);
}

std::unique_ptr<TMetafile> TCustomPlotPanel::MakeMetafile(bool enhanced, const TRect& r) {
    auto meta = std::make_unique<TMetafile>();
    // At least 1 by 1, so an empty rectangle still gives a metafile with a size.
    meta->SetWidth(std::max(1, r.Right - r.Left));
    meta->SetHeight(std::max(1, r.Bottom - r.Top));
    meta->SetEnhanced(enhanced);
    {
        // The recording is completed when its canvas is destroyed, so this block must close before
        // the metafile is returned.
        TMetafileCanvas mc(*meta);
        DrawToCanvas(mc, r, true);
    }
    return meta;
}

std::unique_ptr<TBitmap> TCustomPlotPanel::MakeBitmap(TColor fill, const TRect& r, int dpi, TPixelFormat pf) {
    auto bmp = std::make_unique<TBitmap>();
    bmp->IgnorePalette = bmp->GetPixelFormat() == pf24bit;
    // A true 3D canvas gets 24 bits per pixel whatever format was asked for.
    bmp->SetPixelFormat(canvas_->IsTrue3DCanvas() ? pf24bit : pf);
    // The rectangle gives the size and is also the place drawn to, so it is expected to start at
    // 0, 0. Reversed edges give size 0.
    bmp->SetSize(std::max(0, r.Right - r.Left), std::max(0, r.Bottom - r.Top));
    if (dpi > 0) SetBitmapResolution(*bmp, dpi);
    if (fill != 0xFFFFFF) {
        bmp->Canvas().Brush().SetStyle(bsSolid);
        bmp->Canvas().Brush().SetColor(fill);
        bmp->Canvas().FillRect(r);
    }
    DrawToCanvas(bmp->Canvas(), r, false);
    return bmp;
}

void TCustomPlotPanel::PutRectMetafileOnClipboard(bool enhanced, const TRect& r) {
    IClipboard* clip = Options().Clipboard;
    // Tested before the metafile is made, so no drawing is done when there is nowhere to put it.
    // The clipboard receives the picture as SVG.
    if (!clip) return;
    auto meta = MakeMetafile(enhanced, r);
    clip->SetMetafile(MetafileToSvg(*meta));
}

void TCustomPlotPanel::AssignTo(TPersistent& dest) const {
    if (dynamic_cast<TGraphic*>(&dest) || dynamic_cast<TPicture*>(&dest)) {
        // Drawing changes the panel's drawing state (and puts it back).
        auto* self = const_cast<TCustomPlotPanel*>(this);
        // The bitmap is gone when this block ends, so the target must have taken over its content
        // within Assign.
        auto bmp = self->MakeBitmap(GetColor(), GetPanelRect());
        dest.Assign(*bmp);
        return;
    }
    TCustomPanelNoCaption::AssignTo(dest);
}

TRect TCustomPlotPanel::ProportionalPrintMargins() const {
    TPrinters* printers = Options().Printers;
    return ProportionalPrintMarginsFor(printers ? &printers->Printer() : nullptr);
}

TRect TCustomPlotPanel::ProportionalPrintMarginsFor(const TPrinter* printer) const {
    const TRect q = GetPanelRect();
    const double w = q.Right - q.Left, h = q.Bottom - q.Top;
    double pw = 0, ph = 0, c = 1.0;
    bool havePage = false;
    if (printer) {
        // havePage is set last, so a printer that throws halfway leaves it false and the screen
        // size replaces the values read so far.
        try {
            if (printer->HasPrinter()) {
                pw = printer->PageWidth();
                ph = printer->PageHeight();
                const int py = printer->PixelsPerInchY();
                c = py > 0 ? static_cast<double>(printer->PixelsPerInchX()) / py : 1.0;
                havePage = true;
            }
        } catch (const EPrinter&) {}
    }
    if (!havePage) {
        pw = Options().ScreenSize.cx;
        ph = Options().ScreenSize.cy;
        c = 1.0;
    }
    // An empty panel or page has no proportions to keep.
    if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0) return TRect{15, 15, 15, 15};
    // One pair of margins is fixed at 15 percent, leaving 70 percent of that page side; this finds
    // the other pair that keeps the panel's shape. For a 400 by 250 panel on a 2000 by 3000 page
    // with square pixels: 1400 * 0.625 = 875, the rest is 70.8 percent of 3000, rounded to 71 and
    // halved to 35. The margins are then 15, 35, 15, 35.
    auto f = [c](double a, double b, double x) {
        return RoundHalfEven((b - (a - a * 30 * 0.01) * x * c) * 100 / b) / 2;
    };
    if (h < w) {
        const int m = f(pw, ph, h / w);
        return TRect{15, m, 15, m};
    }
    const int m = f(ph, pw, w / h);
    return TRect{m, 15, m, 15};
}

TRect TCustomPlotPanel::CalcPrinterRect() {
    TPrinters* printers = Options().Printers;
    if (!printers) {
        // Without printers the margins are still refreshed from the screen proportions, although
        // the returned rectangle is empty.
        if (PrintProportional) PrintMargins = ProportionalPrintMarginsFor(nullptr);
        return TRect{};
    }
    return CalcPrinterRectFor(printers->Printer());
}

// Margins are percentages of the page, and proportional printing overwrites the stored ones. A
// 2000 by 3000 page with margins 15, 35, 15, 35 gives 300, 1050, 1700, 1950.
TRect TCustomPlotPanel::CalcPrinterRectFor(TPrinter& p) {
    if (PrintProportional) PrintMargins = ProportionalPrintMarginsFor(&p);
    const double pw = p.PageWidth(), ph = p.PageHeight();
    return TRect{RoundHalfEven(pw * PrintMargins.Left / 100), RoundHalfEven(ph * PrintMargins.Top / 100),
                 static_cast<int>(pw) - RoundHalfEven(pw * PrintMargins.Right / 100),
                 static_cast<int>(ph) - RoundHalfEven(ph * PrintMargins.Bottom / 100)};
}

// Turns p from device pixels into logical units and returns both sizes for the mapping. Its width
// and height are divisors, so p must not be empty.
TCustomPlotPanel::TPrintScale TCustomPlotPanel::ScalePrintRect(TRect& p, const TRect& q) const {
    TPrintScale s;
    const int qw = q.Right - q.Left, qh = q.Bottom - q.Top;
    // A negative resolution enlarges the logical area, so text and lines come out smaller: at -100
    // a panel 400 wide counts as 800 units, at 0 as 400.
    s.LogicalWidth = qw - MulDiv(qw, PrintResolution, 100);
    s.LogicalHeight = qh - MulDiv(qh, PrintResolution, 100);
    s.PrintWidth = p.Right - p.Left;
    s.PrintHeight = p.Bottom - p.Top;
    // The print size was read above because these lines overwrite p. Edges 300 and 1700 on a panel
    // 400 wide become 86 and 486, again 400 apart.
    p.Left = MulDiv(p.Left, s.LogicalWidth, s.PrintWidth);
    p.Right = MulDiv(p.Right, s.LogicalWidth, s.PrintWidth);
    p.Top = MulDiv(p.Top, s.LogicalHeight, s.PrintHeight);
    p.Bottom = MulDiv(p.Bottom, s.LogicalHeight, s.PrintHeight);
    return s;
}

void TCustomPlotPanel::PrintIntoCanvasRect(TCanvas& canvas, TRect p) {
    p = NormalizeRect(p);
    // Kept because the scaling below rewrites p, while the clip region and OnBeforePrint need
    // device pixels.
    const TRect devicePrint = p;
    const TPrintScale s = ScalePrintRect(p, GetPanelRect());
    const int savedMode = canvas.Device() ? canvas.Device()->Mapping().Mode : MM_TEXT;
    const TMapping savedMapping = canvas.Device() ? canvas.Device()->Mapping() : TMapping{};
    struct RestoreMapping {
        TCanvas& c;
        int mode;
        TMapping m;
        ~RestoreMapping() {
            // The mode goes first, since extents count only in the isotropic and anisotropic modes
            // and are set again only for those.
            c.SetMapMode(mode);
            if (mode == MM_ANISOTROPIC || mode == MM_ISOTROPIC) {
                c.SetWindowExt(m.WindowExt.cx, m.WindowExt.cy);
                c.SetViewportExt(m.ViewportExt.cx, m.ViewportExt.cy);
            }
            c.SetWindowOrg(m.WindowOrg.X, m.WindowOrg.Y);
            c.SetViewportOrg(m.ViewportOrg.X, m.ViewportOrg.Y);
        }
    } restoreMapping{canvas, savedMode, savedMapping};
    // Must precede the extents, which other modes ignore. The mapping then stretches the logical
    // panel size onto the print size.
    canvas.SetMapMode(MM_ANISOTROPIC);
    canvas.SetWindowOrg(0, 0);
    canvas.SetWindowExt(s.LogicalWidth, s.LogicalHeight);
    canvas.SetViewportExt(s.PrintWidth, s.PrintHeight);
    canvas.SetViewportOrg(0, 0);
    // From here until the method is left, Paint returns at once and the printing options apply.
    // The guards unwind in reverse order: clip, printing flag, mapping.
    TValueScope printing(PrintingActive, true);
    bool clipped = false;
    // DrawToCanvas has not yet switched metafiling on, so on an ordinary canvas it is
    // PanelClipWhilePrinting that decides here.
    if (CanDrawSmoothEffects()) {
        TRegion region = TRegion::FromRect(devicePrint);
        canvas.SelectClipRgn(&region);
        clipped = true;
    }
    struct RemoveClip {
        TCanvas& c;
        bool on;
        ~RemoveClip() {
            if (on) c.SelectClipRgn(nullptr);
        }
    } removeClip{canvas, clipped};
    // The handler runs before the panel is drawn, with mapping and clip already set, so what it
    // draws lies beneath the panel.
    if (OnBeforePrint) OnBeforePrint(*this, canvas, devicePrint);
    DrawToCanvas(canvas, p, true);
}

// Does not begin or end a print job; that is up to the caller. Without printers it does nothing.
void TCustomPlotPanel::PrintIntoPrinterRect(const TRect& p) {
    TPrinters* printers = Options().Printers;
    if (!printers) return;
    PrintIntoCanvasRect(printers->Printer().Canvas(), p);
}

// Width divided by height in millimetres, so 320 by 200 gives 1.6. A device that reports no height
// gives 0, which callers must not use as a divisor.
double DeviceAspectRatio(const TCanvas& canvas) {
    const int h = canvas.GetDeviceCaps(VERTSIZE);
    return h == 0 ? 0.0 : static_cast<double>(canvas.GetDeviceCaps(HORZSIZE)) / h;
}

}  // namespace qmx
