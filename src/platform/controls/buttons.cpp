/*
 * Implements four Qt-backed controls: a push button and a flat-capable tool button that draw glyph
 * and caption, a pair of step arrows tied to another control, and a slider. Both buttons funnel
 * painting through DrawContent, which asks LayoutButtonContent for positions, so state changes
 * only alter fields and call Invalidate. The arrows and the slider send Qt signals into UserClick
 * and UserMove, where limits are applied and events fired. Property setters take another path:
 * they store the value, refresh the widget or the associate, and skip several adjustments while
 * IsLoading, when related properties may not have been read yet.
 */
#include "platform/controls/buttons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/qt_canvas.h"
#include "platform/controls/qt_controls_p.h"
#include "platform/rtl/sysutils.h"

namespace qmx {

namespace {

TFont* FontOf(const TControl& c) { return &c.Font(); }

// Size of one image in a strip of equal images laid side by side. The division drops a remainder:
// a 50 pixel strip of 4 gives 12 pixel images, leaving the last 2 columns unused. A count below 1
// is taken as 1, so there is no division by zero.
TSize GlyphSize(const TBitmap& glyph, int numGlyphs) {
    if (glyph.Empty()) return TSize{0, 0};
    return TSize{glyph.GetWidth() / std::max(1, numGlyphs), glyph.GetHeight()};
}

// Draws glyph number `index` of the strip (the first when there are fewer)
// with its bottom-left colour transparent, then the caption.
void DrawContent(TCanvas& canvas, const TRect& client, TBitmap& glyph, int numGlyphs, int index,
                 const std::string& caption, const TFont& font, bool enabled, TButtonLayout layout, int margin,
                 int spacing, TPoint offset) {
    const std::string text = StripAccelChars(caption);
    // The font goes in before TextExtent, because the measured size decides where both glyph and
    // caption are placed.
    canvas.Font().Assign(font);
    const TSize textSize = text.empty() ? TSize{0, 0} : canvas.TextExtent(text);
    const TSize gs = GlyphSize(glyph, numGlyphs);
    const TButtonContentLayout lay = LayoutButtonContent(client, gs, textSize, layout, margin, spacing, offset);
    if (gs.cx > 0 && gs.cy > 0) {
        // A strip without an image for this state shows its first one, so a single-image glyph
        // serves the disabled and pressed states too.
        if (index >= numGlyphs) index = 0;
        // The image is cut out into its own bitmap first, so that the key colour comes from this
        // image's corner and not from the corner of the whole strip.
        TBitmap frame(gs.cx, gs.cy);
        frame.Canvas().CopyRect(TRect{0, 0, gs.cx, gs.cy}, glyph.Canvas(),
                                TRect{index * gs.cx, 0, (index + 1) * gs.cx, gs.cy});
        // Row by row, the runs that are not the key colour, copied: a window's
        // painter keeps no raster operations, so the masked blit of a
        // transparent bitmap would paint the key colour on a button.
        const TColor key = frame.GetTransparentColor();
        for (int y = 0; y < gs.cy; ++y) {
            for (int x = 0; x < gs.cx;) {
                if (frame.GetPixel(x, y) == key) {
                    ++x;
                    continue;
                }
                // Extends the run to the next key pixel, so a run costs one copy instead of one
                // per pixel. In a 5 pixel row with key colour at 0 and 4, x stops at 1, end
                // reaches 4, and columns 1 to 3 go out together.
                int end = x + 1;
                while (end < gs.cx && frame.GetPixel(end, y) != key) ++end;
                const int gx = lay.GlyphPos.X, gy = lay.GlyphPos.Y;
                canvas.CopyRect(TRect{gx + x, gy + y, gx + end, gy + y + 1}, frame.Canvas(), TRect{x, y, end, y + 1});
                x = end;
            }
        }
    }
    if (text.empty()) return;
    // With a clear brush the text leaves the button face behind its letters as it is.
    canvas.Brush().SetStyle(bsClear);
    // Disabled text looks engraved: a highlight copy one pixel right and down, then the
    // shadow-coloured text over it. The order matters, as the second must cover the first. Enabled
    // text skips this and keeps the colour of the assigned font.
    if (!enabled) {
        canvas.Font().SetColor(clBtnHighlight);
        canvas.TextOut(lay.TextRect.Left + 1, lay.TextRect.Top + 1, text);
        canvas.Font().SetColor(clBtnShadow);
    }
    canvas.TextOut(lay.TextRect.Left, lay.TextRect.Top, text);
}

// Both tables are indexed by the TBitBtnKind value, so their entries must stay in the enum's order
// and grow together. The first entry belongs to bkCustom, for which SetKind does not read them.
constexpr std::string_view kKindCaptions[] = {"",       "OK",    "Cancel", "&Help",   "&Yes", "&No",
                                              "&Close", "Abort", "&Retry", "&Ignore", "&All"};
constexpr int kKindResults[] = {
    0, 1 /*mrOk*/, 2 /*mrCancel*/, 0, 6 /*mrYes*/, 7 /*mrNo*/, 0, 3 /*mrAbort*/, 4 /*mrRetry*/, 5 /*mrIgnore*/,
    8 /*mrAll*/};

}  // namespace

// Works along one main axis, horizontal for the left and right layouts and vertical for the
// others, and centres both parts on the cross axis. A margin or spacing of -1 is worked out from
// the free space. The result is in the coordinates of client, shifted by offset. Parts larger than
// the client are not clipped or shrunk; their positions may become negative.
TButtonContentLayout LayoutButtonContent(const TRect& client, TSize glyph, TSize text, TButtonLayout layout, int margin,
                                         int spacing, TPoint offset) {
    const TPoint size{client.Width(), client.Height()};
    TPoint glyphPos{}, textPos{};
    const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
    if (horizontal) {
        // Adding 1 before halving puts an odd spare pixel before the part: a 16 pixel glyph in a
        // height of 21 starts at 3, leaving 2 below.
        glyphPos.Y = (size.Y - glyph.cy + 1) / 2;
        textPos.Y = (size.Y - text.cy + 1) / 2;
    } else {
        glyphPos.X = (size.X - glyph.cx + 1) / 2;
        textPos.X = (size.X - text.cx + 1) / 2;
    }
    // Without a text or a glyph the spacing means nothing.
    if (text.cx == 0 || glyph.cx == 0) spacing = 0;
    // A spacing zeroed above no longer counts as automatic, so a lone caption or glyph with margin
    // -1 is centred by the second branch instead of being placed at a third.
    if (margin == -1) {
        if (spacing == -1) {
            const TPoint total{glyph.cx + text.cx, glyph.cy + text.cy};
            // The free space is split into three equal gaps. Width 100, glyph 16 and text 40 leave
            // 44, so margin and spacing are 14: the glyph starts at 14, the text at 44, and 16
            // remain after it.
            margin = horizontal ? (size.X - total.X) / 3 : (size.Y - total.Y) / 3;
            spacing = margin;
        } else {
            const TPoint total{glyph.cx + spacing + text.cx, glyph.cy + spacing + text.cy};
            // Glyph, gap and text are centred as one block. Width 100, glyph 16, spacing 4 and
            // text 40 make 60, so the margin is 41 / 2 = 20 and the text starts at 40.
            margin = horizontal ? (size.X - total.X + 1) / 2 : (size.Y - total.Y + 1) / 2;
        }
    } else if (spacing == -1) {
        const TPoint total{size.X - (margin + glyph.cx), size.Y - (margin + glyph.cy)};
        // With a fixed margin the text is centred in what lies beyond the glyph. Width 100, margin
        // 10, glyph 16 and text 40 leave 74, so the spacing is 17 and the text starts at 43.
        spacing = horizontal ? (total.X - text.cx) / 2 : (total.Y - text.cy) / 2;
    }
    // The margin is measured from the edge the glyph sits at, and the text follows on the inner
    // side; right and bottom mirror left and top.
    switch (layout) {
        case blGlyphLeft:
            glyphPos.X = margin;
            textPos.X = glyphPos.X + glyph.cx + spacing;
            break;
        case blGlyphRight:
            glyphPos.X = size.X - margin - glyph.cx;
            textPos.X = glyphPos.X - spacing - text.cx;
            break;
        case blGlyphTop:
            glyphPos.Y = margin;
            textPos.Y = glyphPos.Y + glyph.cy + spacing;
            break;
        case blGlyphBottom:
            glyphPos.Y = size.Y - margin - glyph.cy;
            textPos.Y = glyphPos.Y - spacing - text.cy;
            break;
    }
    TButtonContentLayout r;
    // The offset is added after all gaps are settled, so a pressed button shifts glyph and text
    // together without changing their distance.
    r.GlyphPos = TPoint{glyphPos.X + client.Left + offset.X, glyphPos.Y + client.Top + offset.Y};
    const int tx = textPos.X + client.Left + offset.X, ty = textPos.Y + client.Top + offset.Y;
    r.TextRect = TRect{tx, ty, tx + text.cx, ty + text.cy};
    return r;
}

// ---- TBitBtn -------------------------------------------------------------------------

namespace {

// Push button face from the runtime's style, glyph and caption by the
// control.
class TBitBtnPeer : public TPeer<QPushButton> {
public:
    using TPeer<QPushButton>::TPeer;

protected:
    // The style draws the bare face, with text and icon removed so they don't appear twice, and
    // the control then draws its own content on top. If the control is not a TBitBtn, the bare
    // face is all that is drawn.
    void paintEvent(QPaintEvent*) override {
        auto* btn = dynamic_cast<TBitBtn*>(Control());
        {
            // The inner scope ends this painter before the canvas device below starts on the same
            // widget; Qt allows one active painter per widget at a time.
            QStylePainter p(this);
            QStyleOptionButton opt;
            initStyleOption(&opt);
            opt.text.clear();
            opt.icon = QIcon();
            p.drawControl(QStyle::CE_PushButton, opt);
        }
        if (!btn) return;
        const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
        TQtCanvasDevice device(this, dpi, dpi);
        TCanvas canvas(&device);
        btn->PaintContentTo(canvas, isDown());
        device.EndPaint();
    }
};

}  // namespace

// clang-format off
QMX_BEGIN_CLASS(TBitBtn, TButton)
    .Obj("Glyph", &TBitBtn::GetGlyph, &TBitBtn::SetGlyph)
    .Enum("Kind", &TBitBtn::GetKind, &TBitBtn::SetKind).Default(bkCustom)
    .Enum("Layout", &TBitBtn::GetLayout, &TBitBtn::SetLayout).Default(blGlyphLeft)
    .Int("Margin", &TBitBtn::GetMargin, &TBitBtn::SetMargin).Default(-1)
    .Int("NumGlyphs", &TBitBtn::GetNumGlyphs, &TBitBtn::SetNumGlyphs).Default(1)
    .Int("Spacing", &TBitBtn::GetSpacing, &TBitBtn::SetSpacing).Default(4)
QMX_END_CLASS()
// clang-format on

TBitBtn::TBitBtn(TComponent* owner)
    : TButton(owner, new TBitBtnPeer(this, pfOwnMouse | pfOwnKeys)), glyph_(std::make_unique<TBitmap>()) {
    // Editing the bitmap in place, without going through SetGlyph, repaints the button as well.
    glyph_->OnChange = [this](TObject&) { Invalidate(); };
}

// The callback captures this, so it is detached before the members are torn down and cannot reach
// a half-destroyed control.
TBitBtn::~TBitBtn() { glyph_->OnChange = nullptr; }

// The passed bitmap is assigned into the control's own one and its pointer is not kept. Null
// empties the glyph but keeps the object, so glyph_ can be dereferenced elsewhere without a check.
void TBitBtn::SetGlyph(TBitmap* glyph) {
    if (glyph) glyph_->Assign(*glyph);
    else glyph_->SetSize(0, 0);
    Invalidate();
}

void TBitBtn::SetNumGlyphs(int v) {
    numGlyphs_ = std::clamp(v, 1, 4);
    Invalidate();
}

// A stock kind overwrites the default and cancel roles, the modal result and the caption; bkYes,
// for example, gives a default button with result 6 and "&Yes". Going back to bkCustom changes
// nothing but the kind, so the values of the previous kind remain.
void TBitBtn::SetKind(TBitBtnKind v) {
    kind_ = v;
    if (v != bkCustom) {
        SetDefault(v == bkOK || v == bkYes);
        Cancel = v == bkCancel || v == bkNo;
        ModalResult = kKindResults[v];
        // During loading the caption is left alone, so that one stored with the form is not
        // replaced by the stock text.
        if (!IsLoading()) SetCaption(std::string(kKindCaptions[v]));
    }
    Invalidate();
}

void TBitBtn::SetLayout(TButtonLayout v) {
    layout_ = v;
    Invalidate();
}
void TBitBtn::SetSpacing(int v) {
    spacing_ = v;
    Invalidate();
}
void TBitBtn::SetMargin(int v) {
    // Anything below -1 becomes -1, the value LayoutButtonContent treats as automatic.
    margin_ = std::max(-1, v);
    Invalidate();
}

// Gives the layout without painting. The client inset of 2, the accelerator stripping and the
// pressed offset must match PaintContentTo and DrawContent, or the reported places differ from the
// drawn ones.
TButtonContentLayout TBitBtn::ContentLayout(bool pressed) const {
    const std::string text = StripAccelChars(GetCaption());
    const TSize textSize = text.empty() ? TSize{0, 0} : MeasureText(Font(), text);
    const TRect client{2, 2, GetWidth() - 2, GetHeight() - 2};
    return LayoutButtonContent(client, GlyphSize(*glyph_, numGlyphs_), textSize, layout_, margin_, spacing_,
                               pressed ? TPoint{1, 1} : TPoint{});
}

void TBitBtn::PaintContentTo(TCanvas& canvas, bool pressed) const {
    const TRect client{2, 2, GetWidth() - 2, GetHeight() - 2};
    // Disabled wins over pressed. DrawContent turns an index the strip doesn't have back into 0.
    const int index = !GetEnabled() ? 1 : (pressed ? 2 : 0);
    DrawContent(canvas, client, *glyph_, numGlyphs_, index, GetCaption(), Font(), GetEnabled(), layout_, margin_,
                spacing_, pressed ? TPoint{1, 1} : TPoint{});
}

// ---- TSpeedButton ---------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TSpeedButton, TGraphicControl)
    .Bool("AllowAllUp", &TSpeedButton::GetAllowAllUp, &TSpeedButton::SetAllowAllUp).Default(false)
    .Int("GroupIndex", &TSpeedButton::GetGroupIndex, &TSpeedButton::SetGroupIndex).Default(0)
    .Bool("Down", &TSpeedButton::GetDown, &TSpeedButton::SetDown).Default(false)
    .Bool("Flat", &TSpeedButton::GetFlat, &TSpeedButton::SetFlat).Default(false)
    .Obj("Font", FontOf)
    .Obj("Glyph", &TSpeedButton::GetGlyph, &TSpeedButton::SetGlyph)
    .Enum("Layout", &TSpeedButton::GetLayout, &TSpeedButton::SetLayout).Default(blGlyphLeft)
    .Int("Margin", &TSpeedButton::GetMargin, &TSpeedButton::SetMargin).Default(-1)
    .Int("NumGlyphs", &TSpeedButton::GetNumGlyphs, &TSpeedButton::SetNumGlyphs).Default(1)
    .Int("Spacing", &TSpeedButton::GetSpacing, &TSpeedButton::SetSpacing).Default(4)
    .Bool("Transparent", &TSpeedButton::Transparent).Default(true)
QMX_END_CLASS()
// clang-format on

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), glyph_(std::make_unique<TBitmap>()) {
    // Lets down_ release the other buttons of the group, which it can reach only through this
    // control's parent.
    down_.UpdateExclusive = [this] { UpdateExclusive(); };
    glyph_->OnChange = [this](TObject&) { Invalidate(); };
    ClickEvents = false;  // its release clicks (and moves it down) itself
    SetBounds(0, 0, 23, 22);
}

TSpeedButton::~TSpeedButton() { glyph_->OnChange = nullptr; }

// A group is the set of speed buttons with the same non-zero GroupIndex under the same parent;
// equal indexes under different parents don't affect each other.
void TSpeedButton::UpdateExclusive() {
    if (!GetParent() || down_.GroupIndex == 0) return;
    for (int i = 0; i < GetParent()->ControlCount(); ++i) {
        auto* other = dynamic_cast<TSpeedButton*>(GetParent()->Controls(i));
        if (!other || other == this || other->down_.GroupIndex != down_.GroupIndex) continue;
        other->down_.ReleaseByGroup();
        other->Invalidate();
    }
}

// The flag belongs to the group, so it is copied to each member. It is written to their down_
// directly, since calling this setter on them would make the members call each other without end.
void TSpeedButton::SetAllowAllUp(bool v) {
    down_.AllowAllUp = v;
    if (!GetParent() || down_.GroupIndex == 0) return;
    for (int i = 0; i < GetParent()->ControlCount(); ++i)
        if (auto* other = dynamic_cast<TSpeedButton*>(GetParent()->Controls(i));
            other && other->down_.GroupIndex == down_.GroupIndex)
            other->down_.AllowAllUp = v;
}

void TSpeedButton::SetGroupIndex(int v) {
    down_.GroupIndex = v;
    if (v == 0 && down_.Down()) {
        // Outside a group the button cannot stay down.
        const bool allow = down_.AllowAllUp;
        // The flag is raised just for this release, so that a ban on having all buttons up cannot
        // hold the button down, and the button's own setting is then put back.
        down_.AllowAllUp = true;
        down_.SetDown(false);
        down_.AllowAllUp = allow;
    }
    Invalidate();
}

void TSpeedButton::SetDown(bool v) {
    down_.SetDown(v);
    Invalidate();
}

void TSpeedButton::SetFlat(bool v) {
    flat_ = v;
    Invalidate();
}

void TSpeedButton::SetGlyph(TBitmap* glyph) {
    if (glyph) glyph_->Assign(*glyph);
    else glyph_->SetSize(0, 0);
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(int v) {
    numGlyphs_ = std::clamp(v, 1, 4);
    Invalidate();
}
void TSpeedButton::SetLayout(TButtonLayout v) {
    layout_ = v;
    Invalidate();
}
void TSpeedButton::SetSpacing(int v) {
    spacing_ = v;
    Invalidate();
}
void TSpeedButton::SetMargin(int v) {
    margin_ = std::max(-1, v);
    Invalidate();
}

// The down state changes before Click, so a click handler already sees the new value. Without a
// group there is no toggling, just the click.
void TSpeedButton::UserClick() {
    if (!GetEnabled()) return;
    if (down_.GroupIndex != 0) down_.SetDown(!down_.Down());
    Invalidate();
    Click();
}

void TSpeedButton::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && GetEnabled()) {
        pressed_ = true;
        Invalidate();
    }
    TGraphicControl::DoMouseDown(button, shift, x, y);
}

void TSpeedButton::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // The press is remembered in a local and pressed_ cleared before the inherited call, so code
    // run from there sees the button released. UserClick comes after it. On a 23 by 22 button the
    // last point that clicks is (22, 21).
    const bool wasPressed = pressed_ && button == mbLeft;
    if (button == mbLeft) pressed_ = false;
    TGraphicControl::DoMouseUp(button, shift, x, y);
    // A release outside the button is no click.
    if (wasPressed && x >= 0 && y >= 0 && x < GetWidth() && y < GetHeight()) UserClick();
    else Invalidate();
}

void TSpeedButton::Paint() {
    TCanvas& canvas = Canvas();
    const bool sunken = pressed_ || down_.Down();
    TRect r = ClientRect();
    // A flat, transparent button leaves its background unfilled, so what lies behind it shows
    // through.
    if (!flat_ || !Transparent) {
        canvas.Brush().SetStyle(bsSolid);
        // A button that stays down gets the lighter fill; while the mouse holds it, it has its
        // normal colour.
        canvas.Brush().SetColor(down_.Down() && !pressed_ ? clBtnHighlight : GetColor());
        canvas.FillRect(r);
    }
    if (!flat_) {
        // Sunken and raised differ by swapping the light and dark colours. A flat button has a
        // frame only while sunken.
        if (sunken) {
            Frame3D(canvas, r, cl3DDkShadow, clBtnHighlight, 1);
            Frame3D(canvas, r, clBtnShadow, clBtnFace, 1);
        } else {
            Frame3D(canvas, r, clBtnHighlight, cl3DDkShadow, 1);
            Frame3D(canvas, r, clBtnFace, clBtnShadow, 1);
        }
    } else if (sunken) {
        Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
    }
    const TRect client{1, 1, GetWidth() - 1, GetHeight() - 1};
    // Image order in the strip is normal, disabled, pressed, down, and the first matching state
    // wins. With two images, pressed and down fall back to image 0 in DrawContent.
    int index = 0;
    if (!GetEnabled()) index = 1;
    else if (pressed_) index = 2;
    else if (down_.Down()) index = 3;
    DrawContent(canvas, client, *glyph_, numGlyphs_, index, GetCaption(), Font(), GetEnabled(), layout_, margin_,
                spacing_, sunken ? TPoint{1, 1} : TPoint{});
}

// ---- TUpDown --------------------------------------------------------------------------

namespace {

// Two arrow buttons side by side or stacked.
class TUpDownPeer : public TPeer<QWidget> {
public:
    TUpDownPeer(TUpDown* control) : TPeer<QWidget>(control, pfNone) {
        up_ = new QToolButton(this);
        down_ = new QToolButton(this);
        for (QToolButton* b : {up_, down_}) {
            // Holding an arrow repeats its clicked signal, so each repeat runs a full UserClick
            // with its events. Without focus of their own, the arrows leave the keyboard in the
            // associate while the operator clicks.
            b->setAutoRepeat(true);
            b->setFocusPolicy(Qt::NoFocus);
        }
        QObject::connect(up_, &QToolButton::clicked, this,
                         [control] { GuardEvent(control, [&] { control->UserClick(btNext); }); });
        QObject::connect(down_, &QToolButton::clicked, this,
                         [control] { GuardEvent(control, [&] { control->UserClick(btPrev); }); });
        SetVertical(true);
    }
    // up_ is the increasing button in both orientations: it points up when stacked and right when
    // side by side.
    void SetVertical(bool v) {
        vertical_ = v;
        up_->setArrowType(v ? Qt::UpArrow : Qt::RightArrow);
        down_->setArrowType(v ? Qt::DownArrow : Qt::LeftArrow);
        Arrange();
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        TPeer<QWidget>::resizeEvent(e);
        Arrange();
    }

private:
    // The second button takes the odd pixel, so no gap is left: a height of 25 gives 12 above and
    // 13 below. Side by side, the decreasing button is on the left.
    void Arrange() {
        const int w = width(), h = height();
        if (vertical_) {
            up_->setGeometry(0, 0, w, h / 2);
            down_->setGeometry(0, h / 2, w, h - h / 2);
        } else {
            down_->setGeometry(0, 0, w / 2, h);
            up_->setGeometry(w / 2, 0, w - w / 2, h);
        }
    }
    QToolButton* up_;
    QToolButton* down_;
    bool vertical_ = true;
};

}  // namespace

// clang-format off
QMX_BEGIN_CLASS(TUpDown, TWinControl)
    .Enum("AlignButton", &TUpDown::GetAlignButton, &TUpDown::SetAlignButton).Default(udRight)
    .Obj("Associate", &TUpDown::GetAssociate, &TUpDown::SetAssociate)
    .Bool("ArrowKeys", &TUpDown::ArrowKeys).Default(true)
    .Int("Increment", &TUpDown::Increment).Default(1)
    .Int("Max", &TUpDown::GetMax, &TUpDown::SetMax).Default(100)
    .Int("Min", &TUpDown::GetMin, &TUpDown::SetMin).Default(0)
    .Enum("Orientation", &TUpDown::GetOrientation, &TUpDown::SetOrientation).Default(udVertical)
    .Int("Position", &TUpDown::GetPosition, &TUpDown::SetPosition).Default(0)
    .Bool("Thousands", &TUpDown::GetThousands, &TUpDown::SetThousands).Default(true)
    .Bool("Wrap", &TUpDown::Wrap).Default(false)
    .Event("OnChanging", &TUpDown::OnChanging)
    .Event("OnClick", &TUpDown::OnClick)
QMX_END_CLASS()
// clang-format on

TUpDown::TUpDown(TComponent* owner) : TWinControl(owner) {
    ClickEvents = false;  // its arrows click, naming the one pressed
    AttachWidget(new TUpDownPeer(this));
    position_.SetValue(0);
    SetBounds(0, 0, 16, 24);
}

TUpDown::~TUpDown() {
    // Undoes the registration made in SetAssociate, so the associate does not later notify a
    // destroyed control.
    if (associate_) associate_->RemoveFreeNotification(this);
}

void TUpDown::SetMin(int v) {
    min_ = v;
    // Setting the position again pulls it into the new range and refreshes the associate. During
    // loading this waits, as the other limit may still have its default.
    if (!IsLoading()) SetPosition(GetPosition());
}

void TUpDown::SetMax(int v) {
    max_ = v;
    if (!IsLoading()) SetPosition(GetPosition());
}

void TUpDown::SetPosition(int v) {
    // Min may be above Max, and std::clamp needs ordered bounds, so they are sorted first: Min 10
    // and Max 0 allow 0 to 10. A position being loaded is stored unclamped.
    if (!IsLoading()) v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    position_.SetValue(v);
    UpdateAssociate();
}

void TUpDown::SetThousands(bool v) {
    thousands_ = v;
    UpdateAssociate();
}

void TUpDown::SetOrientation(TUDOrientation v) {
    orientation_ = v;
    // The cast relies on the constructor having attached a TUpDownPeer; another widget type there
    // would break it.
    static_cast<TUpDownPeer*>(Widget())->SetVertical(v == udVertical);
}

void TUpDown::SetAlignButton(TUDAlignButton v) {
    alignButton_ = v;
    Place();
}

std::string TUpDown::PositionText() const {
    const int p = GetPosition();
    // Negating in long long keeps the smallest int from overflowing. The sign is left off until
    // the end, so it doesn't count as a digit when grouping.
    std::string digits = std::to_string(p < 0 ? -static_cast<long long>(p) : static_cast<long long>(p));
    if (thousands_) {
        const char sep = LocaleFormatSettings().ThousandSeparator;
        // Goes from the right, so earlier insertions don't shift later places: "1234567" gets a
        // separator at 4, then at 1, giving "1,234,567". Three digits start at 0 and get none.
        for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), 1, sep);
    }
    return p < 0 ? "-" + digits : digits;
}

void TUpDown::UpdateAssociate() {
    if (associate_ && !IsLoading()) associate_->SetText(PositionText());
}

// Puts the arrows against the chosen side of the associate with its top and height, keeping their
// own width.
void TUpDown::Place() {
    if (!associate_ || IsLoading()) return;
    if (alignButton_ == udRight)
        SetBounds(associate_->GetLeft() + associate_->GetWidth(), associate_->GetTop(), GetWidth(),
                  associate_->GetHeight());
    else SetBounds(associate_->GetLeft() - GetWidth(), associate_->GetTop(), GetWidth(), associate_->GetHeight());
}

// Links the control and registers for its destruction, so Notification can clear the pointer. The
// old associate is unregistered first. During loading only the link is made, and sizes and text
// stay as read.
void TUpDown::SetAssociate(TWinControl* control) {
    if (control == associate_ || control == this) return;
    if (associate_) associate_->RemoveFreeNotification(this);
    associate_ = control;
    if (!associate_) return;
    associate_->FreeNotification(this);
    if (IsLoading()) return;
    // The pair keeps the associate's outer size.
    const int w = std::max(0, associate_->GetWidth() - GetWidth());
    // A 100 pixel associate beside 16 pixel arrows shrinks to 84. With arrows on the left it also
    // moves right by 16, so Place puts them where it used to begin.
    if (alignButton_ == udRight) {
        associate_->SetWidth(w);
    } else {
        associate_->SetBounds(associate_->GetLeft() + GetWidth(), associate_->GetTop(), w, associate_->GetHeight());
    }
    Place();
    UpdateAssociate();
}

void TUpDown::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    // Without this, later calls and the destructor would use a pointer to a destroyed control.
    if (operation == opRemove && component == associate_) associate_ = nullptr;
}

// A number the operator typed into the associate is where the step starts,
// as the arrows beside a box are expected to behave; other text keeps the
// position.
static bool UpDownTypedPosition(const std::string& text, char thousands, int& value) {
    std::string digits;
    for (char c : text)
        if (c != thousands && c != ' ') digits += c;
    // Eleven characters are enough for a sign and ten digits, the longest int. The limit also
    // keeps the sum below from overflowing long long; the range check at the end then rejects what
    // doesn't fit an int. On failure value is untouched.
    if (digits.empty() || digits.size() > 11) return false;
    size_t i = digits[0] == '-' || digits[0] == '+' ? 1 : 0;
    if (i == digits.size()) return false;
    long long v = 0;
    for (; i < digits.size(); ++i) {
        if (digits[i] < '0' || digits[i] > '9') return false;
        v = v * 10 + (digits[i] - '0');
    }
    if (digits[0] == '-') v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

// One step from an arrow or a key: take over a typed number, ask OnChanging, step, show, then
// report through OnClick. A typed number is adopted before the question, so after a refusal it
// stays as the position while the associate's text is left as typed.
void TUpDown::UserClick(TUDBtnType button) {
    if (!GetEnabled()) return;
    const int lo0 = std::min(min_, max_), hi0 = std::max(min_, max_);
    if (int typed = 0; associate_ && UpDownTypedPosition(associate_->GetText(),
                                                         LocaleFormatSettings().ThousandSeparator, typed))
        position_.SetValue(std::clamp(typed, lo0, hi0));
    bool allow = true;
    if (OnChanging) OnChanging(*this, allow);
    if (!allow) return;
    // The limits are read again because an OnChanging handler may have changed them.
    const int lo = std::min(min_, max_), hi = std::max(min_, max_);
    int p = GetPosition() + (button == btNext ? Increment : -Increment);
    // Passing an end wraps to the other end or stops there. From 98 in 0 to 100 with Increment 5,
    // 103 becomes 0 with Wrap and 100 without.
    if (p > hi) p = Wrap ? lo : hi;
    if (p < lo) p = Wrap ? hi : lo;
    position_.SetValue(p);
    UpdateAssociate();
    if (OnClick) OnClick(*this, button);
}

void TUpDown::DoKeyDown(uint16_t& key, TShiftState shift) {
    // The inherited handling runs first, so if it sets the key to 0, no step follows. Arrow keys
    // used here are set to 0 in turn to mark them as consumed.
    TWinControl::DoKeyDown(key, shift);
    if (!ArrowKeys) return;
    if (key == vk::Up || key == vk::Right) {
        UserClick(btNext);
        key = 0;
    } else if (key == vk::Down || key == vk::Left) {
        UserClick(btPrev);
        key = 0;
    }
}

// ---- TTrackBar -------------------------------------------------------------------------

namespace {
QSlider* SliderOf(const TControl& c) { return qobject_cast<QSlider*>(c.Widget()); }
}  // namespace

// clang-format off
QMX_BEGIN_CLASS(TTrackBar, TWinControl)
    .Int("Frequency", &TTrackBar::GetFrequency, &TTrackBar::SetFrequency).Default(1)
    .Int("LineSize", &TTrackBar::GetLineSize, &TTrackBar::SetLineSize).Default(1)
    .Int("Max", &TTrackBar::GetMax, &TTrackBar::SetMax).Default(10)
    .Int("Min", &TTrackBar::GetMin, &TTrackBar::SetMin).Default(0)
    .Enum("Orientation", &TTrackBar::GetOrientation, &TTrackBar::SetOrientation).Default(trHorizontal)
    .Int("PageSize", &TTrackBar::GetPageSize, &TTrackBar::SetPageSize).Default(2)
    .Int("Position", &TTrackBar::GetPosition, &TTrackBar::SetPosition).Default(0)
    .Enum("TickMarks", &TTrackBar::GetTickMarks, &TTrackBar::SetTickMarks).Default(tmBottomRight)
    .Enum("TickStyle", &TTrackBar::GetTickStyle, &TTrackBar::SetTickStyle).Default(tsAuto)
    .Event("OnChange", &TTrackBar::OnChange)
QMX_END_CLASS()
// clang-format on

TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner) {
    TabStop = true;
    auto* peer = new TPeer<QSlider>(this, pfOwnMouse | pfOwnKeys, Qt::Horizontal);
    // Slider movement enters through UserMove; ShowState blocks this signal while it writes to the
    // slider.
    QObject::connect(peer, &QSlider::valueChanged, peer, [this](int v) { GuardEvent(this, [&] { UserMove(v); }); });
    AttachWidget(peer);
    ShowState();
    SetBounds(0, 0, 150, 45);
}

TTrackBar::~TTrackBar() = default;

// Pushes the complete state to the slider after each change. Signals are blocked, so setting
// properties from code doesn't come back as a user's move.
void TTrackBar::ShowState() {
    QSlider* s = SliderOf(*this);
    if (!s) return;
    const QSignalBlocker block(s);
    s->setOrientation(orientation_ == trHorizontal ? Qt::Horizontal : Qt::Vertical);
    // The range is set before the value, since QSlider clips a value to its current range: 50
    // written while the range is still 0 to 10 would become 10.
    s->setRange(min_, std::max(min_, max_));
    s->setPageStep(pageSize_);
    s->setSingleStep(lineSize_);
    s->setTickInterval(frequency_);
    QSlider::TickPosition tp = QSlider::NoTicks;
    // Qt uses the same constants for above and left, and for below and right, so this choice also
    // serves a vertical slider.
    if (tickStyle_ != tsNone) {
        if (tickMarks_ == tmBoth) tp = QSlider::TicksBothSides;
        else if (tickMarks_ == tmTopLeft) tp = QSlider::TicksAbove;
        else tp = QSlider::TicksBelow;
    }
    s->setTickPosition(tp);
    s->setValue(position_);
}

void TTrackBar::SetMin(int v) {
    min_ = v;
    // The limit just set wins and pushes the other along, which keeps min_ <= max_ as std::clamp
    // requires. With 0 to 10 and position 4, a Min of 20 makes all three 20. SetMax mirrors this.
    if (max_ < min_) max_ = min_;
    position_ = std::clamp(position_, min_, max_);
    ShowState();
}

void TTrackBar::SetMax(int v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    position_ = std::clamp(position_, min_, max_);
    ShowState();
}

void TTrackBar::SetPosition(int v) {
    // A position being loaded is kept even outside the current range; a later SetMin or SetMax
    // clamps it.
    position_ = IsLoading() ? v : std::clamp(v, min_, max_);
    ShowState();
}

void TTrackBar::SetFrequency(int v) {
    frequency_ = v;
    ShowState();
}
void TTrackBar::SetPageSize(int v) {
    pageSize_ = v;
    ShowState();
}
void TTrackBar::SetLineSize(int v) {
    lineSize_ = v;
    ShowState();
}

void TTrackBar::SetOrientation(TTrackBarOrientation v) {
    if (v == orientation_) return;
    orientation_ = v;
    ShowState();
    // Turning the bar swaps width and height, 150 by 45 becoming 45 by 150. The early return above
    // keeps a repeated value from swapping them back, and during loading the size is left as read.
    if (!IsLoading()) SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
}

void TTrackBar::SetTickMarks(TTickMark v) {
    tickMarks_ = v;
    ShowState();
}
void TTrackBar::SetTickStyle(TTickStyle v) {
    tickStyle_ = v;
    ShowState();
}

// Handles a move made on the slider. OnChange fires only if the clamped position differs from the
// stored one, and after it is stored, so the handler reads the new value. SetPosition doesn't come
// through here and fires no event.
void TTrackBar::UserMove(int position) {
    if (!GetEnabled()) return;
    position = std::clamp(position, min_, max_);
    const bool moved = position != position_;
    position_ = position;
    ShowState();
    if (moved) Changed();
}

// Reads the slider's own value, which can differ from position_ while an out-of-range position is
// loaded, as QSlider clips it.
int TTrackBar::PeerPosition() const { return SliderOf(*this)->value(); }

void TTrackBar::Changed() {
    if (OnChange) OnChange(*this);
}

}  // namespace qmx
