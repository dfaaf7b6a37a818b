/*
 * Implements panels, bevels, radio groups, images, paint boxes, splitters, scroll boxes and shapes
 * as controls that draw on a canvas or arrange child widgets. Setters store a limited value, then
 * ask for a repaint, a realign or a new layout, and Paint reads the stored state back. The radio
 * group keeps one button per string and funnels button clicks through a shared index. The splitter
 * records its limits at mouse down and applies them while dragging. The scroll box moves an inner
 * widget under two scroll bars, and its changes of size, content or position end in
 * UpdateScrollRange.
 */
#include "platform/controls/extctrls.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/picture.h"
#include "platform/controls/qt_controls_p.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {

// Hands out the control's own font object, so the property tables below register it without a
// setter.
TFont* FontOfExtctrls(const TControl& c) { return &c.Font(); }

// Light comes from the top left: a raised edge is bright above and dark below, a lowered one the
// reverse. A value other than bvLowered counts as raised, so callers test for bvNone first.
void BevelColors(TPanelBevel bevel, TColor& top, TColor& bottom) {
    top = bevel == bvLowered ? clBtnShadow : clBtnHighlight;
    bottom = bevel == bvLowered ? clBtnHighlight : clBtnShadow;
}

}  // namespace

// ---- TCustomPanel, TPanel ----------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TCustomPanel, TCustomControl)
QMX_END_CLASS()
// clang-format on

// clang-format off
QMX_BEGIN_CLASS(TPanel, TCustomPanel)
    .Enum("Alignment", &TPanel::GetAlignment, &TPanel::SetAlignment).Default(taCenter)
    .Enum("BevelInner", &TPanel::GetBevelInner, &TPanel::SetBevelInner).Default(bvNone)
    .Enum("BevelOuter", &TPanel::GetBevelOuter, &TPanel::SetBevelOuter).Default(bvRaised)
    .Int("BevelWidth", &TPanel::GetBevelWidth, &TPanel::SetBevelWidth).Default(1)
    .Int("BorderWidth", &TPanel::GetBorderWidth, &TPanel::SetBorderWidth).Default(0)
    .Enum("BorderStyle", &TPanel::GetBorderStyle, &TPanel::SetBorderStyle).Default(bsNone)
    .Int("Color", &TControl::GetColor, &TControl::SetColor).Default(clBtnFace).Idents(ColorPropertyType())
    .Obj("Font", FontOfExtctrls)
QMX_END_CLASS()
// clang-format on

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
    // A click on the panel's background must not take the keyboard focus away from an input
    // control.
    if (Widget()) Widget()->setFocusPolicy(Qt::NoFocus);
    SetBounds(0, 0, 185, 41);
}

TCustomPanel::~TCustomPanel() = default;

TPanel::TPanel(TComponent* owner) : TCustomPanel(owner) {}

TPanel::~TPanel() = default;

// The bevel is part of FrameWidth, so aligned children have to be placed again as well as the
// frame repainted. The same holds for the other frame setters below.
void TCustomPanel::SetBevelInner(TPanelBevel v) {
    bevelInner_ = v;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelOuter(TPanelBevel v) {
    bevelOuter_ = v;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelWidth(int v) {
    // A width below 1 would let a bevel that is switched on vanish; bvNone is the way to turn it
    // off.
    bevelWidth_ = std::max(1, v);
    Realign();
    Invalidate();
}

void TCustomPanel::SetBorderWidth(int v) {
    borderWidth_ = std::max(0, v);
    Realign();
    Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle v) {
    borderStyle_ = v == bsNone ? bsNone : bsSingle;
    Realign();
    Invalidate();
}

// Moves the caption text but not the frame, so a repaint is enough and the children stay where
// they are.
void TCustomPanel::SetAlignment(TAlignment v) {
    alignment_ = v;
    Invalidate();
}

// The thickness of the frame on one side, which must match what Paint draws. With BorderWidth 2, a
// single border, a raised outer bevel of width 1 and no inner bevel it is 2 + 1 + 1 = 4.
int TCustomPanel::FrameWidth() const {
    int w = borderWidth_ + (borderStyle_ == bsSingle ? 1 : 0);
    if (bevelOuter_ != bvNone) w += bevelWidth_;
    if (bevelInner_ != bvNone) w += bevelWidth_;
    return w;
}

// The area left for aligned children inside the frame. On a panel smaller than its frame the right
// and bottom edges are pulled back to the left and top, so the result is empty and not inverted.
TRect TCustomPanel::AlignRect() const {
    const int f = FrameWidth();
    TRect r{f, f, ClientWidth() - f, ClientHeight() - f};
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    return r;
}

// Draws from the edge inwards: border line, outer bevel, border in the panel's colour, inner
// bevel, then the face and the caption. The same r is passed through the frame calls, so their
// order decides which ring lies outside.
void TCustomPanel::Paint() {
    TCanvas& canvas = Canvas();
    TRect r = ClientRect();
    TColor top, bottom;
    if (borderStyle_ == bsSingle) Frame3D(canvas, r, clWindowFrame, clWindowFrame, 1);
    if (bevelOuter_ != bvNone) {
        BevelColors(bevelOuter_, top, bottom);
        Frame3D(canvas, r, top, bottom, bevelWidth_);
    }
    if (borderWidth_ > 0) Frame3D(canvas, r, GetColor(), GetColor(), borderWidth_);
    if (bevelInner_ != bvNone) {
        BevelColors(bevelInner_, top, bottom);
        Frame3D(canvas, r, top, bottom, bevelWidth_);
    }
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(GetColor());
    canvas.FillRect(r);
    const std::string text = StripAccelChars(GetCaption());
    if (text.empty()) return;
    // Without a clear brush the text would be drawn over a filled box of its own.
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().Assign(Font());
    // Has to follow the Assign, which would otherwise put the normal colour back.
    if (!GetEnabled()) canvas.Font().SetColor(clGrayText);
    const TSize size = canvas.TextExtent(text);
    // The height of a fixed letter is used instead of the caption's own extent, so the vertical
    // position does not depend on the text.
    const int y = (r.Top + r.Bottom - canvas.TextHeight("W")) / 2;
    int x = r.Left;
    if (alignment_ == taCenter) x = (r.Left + r.Right - size.cx) / 2;
    else if (alignment_ == taRightJustify) x = r.Right - size.cx;
    canvas.TextRect(r, x, y, text);
}

// ---- TBevel --------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TBevel, TGraphicControl)
    .Enum("Shape", &TBevel::GetShape, &TBevel::SetShape).Default(bsBox)
    .Enum("Style", &TBevel::GetStyle, &TBevel::SetStyle).Default(bsLowered)
QMX_END_CLASS()
// clang-format on

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 50, 50); }

void TBevel::SetShape(TBevelShape v) {
    shape_ = v;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle v) {
    style_ = v;
    Invalidate();
}

// Builds each shape from one-pixel lines in two colours: c1 is the side drawn first, dark when
// lowered, and c2 its counterpart. Swapping the two turns a sunken bevel into a raised one.
void TBevel::Paint() {
    TCanvas& canvas = Canvas();
    TColor c1 = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
    TColor c2 = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
    const int w = GetWidth(), h = GetHeight();
    canvas.Pen().SetWidth(1);
    // Draws a along the left and top edges and z along the right and bottom. Both lines share the
    // top right and bottom left corners, where z is drawn last and wins.
    auto rect = [&](int l, int t, int r, int b, TColor a, TColor z) {
        canvas.Pen().SetColor(a);
        const TPoint p1[] = {{l, b}, {l, t}, {r, t}};
        canvas.Polyline(p1);
        canvas.Pen().SetColor(z);
        const TPoint p2[] = {{r, t}, {r, b}, {l, b}};
        canvas.Polyline(p2);
    };
    auto line = [&](TColor c, int x1, int y1, int x2, int y2) {
        canvas.Pen().SetColor(c);
        canvas.MoveTo(x1, y1);
        canvas.LineTo(x2, y2);
    };
    switch (shape_) {
        case bsBox: rect(0, 0, w - 1, h - 1, c1, c2); break;
        case bsFrame:
            // Two outlines one pixel apart make an etched groove or ridge. The c1 outline comes
            // second, so it lies on top where the two cross.
            rect(1, 1, w - 1, h - 1, c2, c2);
            rect(0, 0, w - 2, h - 2, c1, c1);
            break;
        case bsTopLine:
            line(c1, 0, 0, w, 0);
            line(c2, 0, 1, w, 1);
            break;
        case bsBottomLine:
            line(c1, 0, h - 2, w, h - 2);
            line(c2, 0, h - 1, w, h - 1);
            break;
        case bsLeftLine:
            line(c1, 0, 0, 0, h);
            line(c2, 1, 0, 1, h);
            break;
        case bsRightLine:
            line(c1, w - 2, 0, w - 2, h);
            line(c2, w - 1, 0, w - 1, h);
            break;
        // A spacer takes up room in the layout and draws nothing.
        case bsSpacer: break;
    }
}

// ---- TRadioGroup ----------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TRadioGroup, TCustomGroupBox)
    .Int("Color", &TControl::GetColor, &TControl::SetColor).Default(clBtnFace).Idents(ColorPropertyType())
    .Int("Columns", &TRadioGroup::GetColumns, &TRadioGroup::SetColumns).Default(1)
    .Obj("Font", FontOfExtctrls)
    .Int("ItemIndex", &TRadioGroup::GetItemIndex, &TRadioGroup::SetItemIndex).Default(-1)
    .Obj("Items", &TRadioGroup::GetItems, &TRadioGroup::SetItems)
QMX_END_CLASS()
// clang-format on

TRadioGroup::TRadioGroup(TComponent* owner) : TCustomGroupBox(owner), items_(std::make_unique<TStringList>()) {
    // Changes made directly to the list reach the buttons through this handler, so it has to stay
    // attached for the group's whole life.
    items_->OnChange = [this](TStrings&) { ItemsChanged(); };
    index_.OnClick = [this] { Click(); };
    ClickEvents = false;  // a choice clicks, not the frame around them
}

TRadioGroup::~TRadioGroup() {
    // The handlers hold a pointer to this group. They are cleared first so that taking down the
    // list and the buttons cannot call into a group that is half destroyed.
    items_->OnChange = nullptr;
    for (TRadioButton* b : buttons_) b->OnClick = nullptr;
}

// Copies into the group's own list and does not adopt the one passed in; a null pointer leaves the
// items as they are.
void TRadioGroup::SetItems(TStrings* items) {
    if (items) items_->Assign(*items);
}

void TRadioGroup::SetColumns(int v) {
    // The lower limit also protects ArrangeButtons, which divides by the column count.
    v = std::clamp(v, 1, 16);
    if (v == columns_) return;
    columns_ = v;
    ArrangeButtons();
}

void TRadioGroup::SetItemIndex(int index) {
    if (IsLoading()) {
        // The items may come later in the stream: kept as read, applied in Loaded.
        TNotify saved = std::move(index_.OnClick);
        // Set to null explicitly, since a move alone does not promise to leave the handler empty.
        index_.OnClick = nullptr;
        index_.SetValue(index);
        index_.OnClick = std::move(saved);
        return;
    }
    // With three buttons 7 becomes 2 and -5 becomes -1. With no buttons both limits are -1, so the
    // result is "no choice".
    index = std::clamp(index, -1, ButtonCount() - 1);
    if (index == index_.Value()) return;
    if (index < 0) {
        const int old = index_.Value();
        // The old index can lie outside the present buttons, so it is checked before use.
        if (old >= 0 && old < ButtonCount()) buttons_[static_cast<size_t>(old)]->SetChecked(false);
        index_.SetValue(-1);
        return;
    }
    // Checking the button runs its click, which reaches the group once.
    buttons_[static_cast<size_t>(index)]->SetChecked(true);
}

// The common end of button clicks: the new index is stored and index_ then reports the click.
// While updating_ is set the checks are being changed by the group itself and must not alter the
// index.
void TRadioGroup::ButtonClicked(int index) {
    if (updating_) return;
    index_.SetValue(index);
}

// Chooses a button as the operator would, through the button's own click handling. An index out of
// range or a disabled group is ignored.
void TRadioGroup::UserSelect(int index) {
    if (index < 0 || index >= ButtonCount() || !GetEnabled()) return;
    buttons_[static_cast<size_t>(index)]->UserClick();
}

// Brings the buttons in line with the strings. Buttons are added and removed at the end and the
// rest just get new captions, so the choice stays with its position and not with its text: a
// string inserted above the chosen one leaves the same row checked.
void TRadioGroup::ItemsChanged() {
    {
        TValueScope updating(updating_, true);
        while (ButtonCount() > items_->Count()) {
            TRadioButton* b = buttons_.back();
            // Taken off the list before it is deleted, so nothing that runs during the deletion
            // can find a dangling pointer there.
            buttons_.pop_back();
            delete b;
        }
        while (ButtonCount() < items_->Count()) {
            auto* b = new TRadioButton(nullptr);
            const int i = ButtonCount();
            // The index is captured by value. It stays right because a button keeps its place in
            // the list until it is deleted.
            b->OnClick = [this, i](TObject&) { ButtonClicked(i); };
            b->TabStop = false;
            b->Font().Assign(Font());
            b->SetColor(GetColor());
            b->SetParent(this);
            buttons_.push_back(b);
        }
        for (int i = 0; i < ButtonCount(); ++i) {
            TRadioButton* b = buttons_[static_cast<size_t>(i)];
            b->SetCaption(items_->Get(i));
            b->SetEnabled(GetEnabled());
        }
        // While loading, the stored index may be ahead of the items read so far; it is left alone
        // for Loaded to apply.
        if (!IsLoading()) {
            int index = index_.Value();
            // A choice whose row has gone is dropped: with index 4 and the items cut from five to
            // three, nothing is chosen. Loaded treats the same case differently.
            if (index >= ButtonCount()) index = -1;
            SelectQuietly(index);
        }
    }
    ArrangeButtons();
}

// Applies the index that SetItemIndex kept during loading, now that the items are there. An index
// past the end goes to the last button: 4 with three items becomes 2, and with no items the result
// is -1.
void TRadioGroup::Loaded() {
    TCustomGroupBox::Loaded();
    {
        TValueScope updating(updating_, true);
        int index = index_.Value();
        if (index >= ButtonCount()) index = ButtonCount() - 1;
        SelectQuietly(index);
    }
    ArrangeButtons();
}

// The index and the buttons' checks set without a click reaching the
// program: the items or the stored form changed, not the operator's choice.
void TRadioGroup::SelectQuietly(int index) {
    // Silences index_ alone. The checks set below still run the buttons' handlers, so the caller
    // must hold updating_ set, as ItemsChanged and Loaded do.
    TNotify saved = std::move(index_.OnClick);
    index_.OnClick = nullptr;
    index_.SetValue(index);
    index_.OnClick = std::move(saved);
    for (int i = 0; i < ButtonCount(); ++i) buttons_[static_cast<size_t>(i)]->SetChecked(i == index);
}

// Fills column by column. Five buttons in two columns give (5 + 2 - 1) / 2 = 3 rows; in a group
// 185 wide the column width is (185 - 10) / 2 = 87, so button 4 lands in column 1, row 1, at x =
// 87 + 8 = 95.
void TRadioGroup::ArrangeButtons() {
    // Also keeps perColumn from being 0, which would divide by zero below.
    if (buttons_.empty()) return;
    const int count = ButtonCount();
    const int perColumn = (count + columns_ - 1) / columns_;
    const int width = (GetWidth() - 10) / columns_;
    const int textHeight = MeasureText(Font(), "0").cy;
    const int space = GetHeight() - textHeight - 5;
    const int height = space / perColumn;
    // Starts below the group's caption and puts half of the pixels left over by the division above
    // the first row.
    const int topMargin = textHeight + 1 + (space % perColumn) / 2;
    for (int i = 0; i < count; ++i) {
        buttons_[static_cast<size_t>(i)]->SetBounds((i / perColumn) * width + 8, (i % perColumn) * height + topMargin,
                                                    width, height);
    }
}

void TRadioGroup::BoundsChanged() {
    TCustomGroupBox::BoundsChanged();
    ArrangeButtons();
}

// The row height depends on the font, so the buttons are placed again after they have taken it
// over.
void TRadioGroup::ApplyColorAndFont() {
    TCustomGroupBox::ApplyColorAndFont();
    for (TRadioButton* b : buttons_) {
        b->Font().Assign(Font());
        b->SetColor(GetColor());
    }
    ArrangeButtons();
}

// ---- TImage --------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TImage, TGraphicControl)
    .Bool("AutoSize", &TImage::GetAutoSize, &TImage::SetAutoSize).Default(false)
    .Bool("Center", &TImage::GetCenter, &TImage::SetCenter).Default(false)
    .Obj("Picture", &TImage::GetPicture, &TImage::SetPicture)
    .Bool("Proportional", &TImage::GetProportional, &TImage::SetProportional).Default(false)
    .Bool("Stretch", &TImage::GetStretch, &TImage::SetStretch).Default(false)
    .Bool("Transparent", &TImage::GetTransparent, &TImage::SetTransparent).Default(false)
QMX_END_CLASS()
// clang-format on

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<TPicture>()) {
    // Both a replaced picture and a change inside the present one come back through this handler.
    picture_->OnChange = [this](TObject&) { PictureChanged(); };
    SetBounds(0, 0, 105, 105);
}

TImage::~TImage() { picture_->OnChange = nullptr; }

void TImage::SetPicture(TPicture* picture) {
    if (picture) picture_->Assign(*picture);
}

void TImage::SetStretch(bool v) {
    stretch_ = v;
    Invalidate();
}
void TImage::SetCenter(bool v) {
    center_ = v;
    Invalidate();
}
void TImage::SetProportional(bool v) {
    proportional_ = v;
    Invalidate();
}

void TImage::SetTransparent(bool v) {
    transparent_ = v;
    // Writes the flag straight to the graphic. PictureChanged can only switch transparency on, so
    // switching it off has to happen here.
    if (TGraphic* g = picture_->GetGraphic()) g->Transparent = v;
    Invalidate();
}

// Switching on fits the control to the present picture at once; switching off leaves the size it
// has.
void TImage::SetAutoSize(bool v) {
    autoSize_ = v;
    PictureChanged();
}

void TImage::PictureChanged() {
    if (TGraphic* g = picture_->GetGraphic()) {
        // A graphic that is already transparent by itself stays so even when the control's flag is
        // off.
        g->Transparent = transparent_ || g->Transparent;
        // An empty graphic must not shrink the control to nothing.
        if (autoSize_ && g->GetWidth() > 0 && g->GetHeight() > 0)
            SetBounds(GetLeft(), GetTop(), g->GetWidth(), g->GetHeight());
    }
    Invalidate();
}

// Where the picture goes, in client coordinates. Stretch alone fills the client area, Proportional
// alone only shrinks a picture that is too big, and both together also enlarge it with its shape
// kept.
TRect TImage::DestRect() const {
    int w = picture_->GetWidth();
    int h = picture_->GetHeight();
    const int cw = ClientWidth();
    const int ch = ClientHeight();
    if (stretch_ || (proportional_ && (w > cw || h > ch))) {
        // The size test keeps a picture without width or height away from the divisions by height
        // and aspect.
        if (proportional_ && w > 0 && h > 0) {
            const double aspect = static_cast<double>(w) / h;
            // Fits the longer side first, then the other if it still does not fit. A 200 x 100
            // picture in a 100 x 40 client first becomes 100 x 50, which is too high, and ends as
            // 80 x 40.
            if (w > h) {
                w = cw;
                h = static_cast<int>(cw / aspect);
                if (h > ch) {
                    h = ch;
                    w = static_cast<int>(ch * aspect);
                }
            } else {
                h = ch;
                w = static_cast<int>(ch * aspect);
                if (w > cw) {
                    w = cw;
                    h = static_cast<int>(cw / aspect);
                }
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    TRect r{0, 0, w, h};
    if (center_) {
        // Negative for a picture larger than the client, which cuts it evenly on both sides: 300
        // wide in 100 gives dx = -100.
        const int dx = (cw - w) / 2, dy = (ch - h) / 2;
        r = TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
    }
    return r;
}

// A canvas for drawing into the picture, not onto the control. If the picture holds no bitmap, one
// is sized to the control, at least 1 x 1; a bitmap already there keeps its size and content.
TCanvas& TImage::Canvas() {
    TGraphic* g = picture_->GetGraphic();
    if (!g || !dynamic_cast<TBitmap*>(g)) {
        TBitmap& bmp = picture_->Bitmap();
        bmp.SetSize(std::max(1, GetWidth()), std::max(1, GetHeight()));
    }
    return picture_->Bitmap().Canvas();
}

void TImage::Paint() {
    const TGraphic* g = picture_->GetGraphic();
    if (!g || g->Empty()) return;
    // The qualified name is needed: the class's own Canvas gives the picture's bitmap, which would
    // then be drawn onto itself.
    TGraphicControl::Canvas().StretchDraw(DestRect(), *g);
}

// ---- TPaintBox ----------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TPaintBox, TGraphicControl)
    .Int("Color", &TControl::GetColor, &TControl::SetColor).Default(clBtnFace).Idents(ColorPropertyType())
    .Obj("Font", FontOfExtctrls)
    .Event("OnPaint", &TPaintBox::OnPaint)
QMX_END_CLASS()
// clang-format on

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 105, 105); }

// Prepares font and brush colour and leaves the drawing to the handler; the background is not
// filled here.
void TPaintBox::Paint() {
    TCanvas& canvas = Canvas();
    canvas.Font().Assign(Font());
    canvas.Brush().SetColor(GetColor());
    if (OnPaint) OnPaint(*this);
}

// ---- TSplitter ----------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TSplitter, TGraphicControl)
    .Bool("Beveled", &TSplitter::Beveled).Default(false)
    .Int("MinSize", &TSplitter::MinSize).Default(30)
    .Event("OnMoved", &TSplitter::OnMoved)
QMX_END_CLASS()
// clang-format on

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner) {
    SetAlign(alLeft);
    SetBounds(0, 0, 3, 100);
    SetCursor(crHSplit);
}

// Finds the control the splitter resizes by testing a point just past the splitter's edge. A
// left-aligned splitter at x = 100 looks at x = 99, the last column of a neighbour reaching from 0
// to 100. The neighbour must be visible, enabled and aligned to the same side; otherwise the
// result is null.
TControl* TSplitter::FindControl() const {
    TWinControl* parent = GetParent();
    if (!parent) return nullptr;
    TPoint p{GetLeft(), GetTop()};
    switch (GetAlign()) {
        case alLeft: --p.X; break;
        case alRight: p.X += GetWidth(); break;
        case alTop: --p.Y; break;
        case alBottom: p.Y += GetHeight(); break;
        default: return nullptr;
    }
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (c == this || !c->GetVisible() || !c->GetEnabled()) continue;
        if (c->GetAlign() != GetAlign()) continue;
        TRect r = c->BoundsRect();
        // A control dragged down to nothing has an empty rectangle that no point can hit. Widening
        // it by one pixel towards the test point lets it be found and pulled open again.
        if (r.Width() == 0) {
            if (GetAlign() == alLeft) --r.Left;
            else if (GetAlign() == alRight) ++r.Right;
        }
        if (r.Height() == 0) {
            if (GetAlign() == alTop) --r.Top;
            else if (GetAlign() == alBottom) ++r.Bottom;
        }
        if (p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom) return c;
    }
    return nullptr;
}

void TSplitter::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::DoMouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    control_ = FindControl();
    if (!control_) return;
    dragging_ = true;
    // Tracked in the parent's coordinates: the splitter moves while dragging.
    down_ = TPoint{x + GetLeft(), y + GetTop()};
    const bool horizontal = GetAlign() == alLeft || GetAlign() == alRight;
    startSize_ = horizontal ? control_->GetWidth() : control_->GetHeight();
    TWinControl* parent = GetParent();
    // The largest size leaves MinSize free in the parent after the controls aligned along this
    // axis, the splitter included. With a client width of 500, MinSize 30, the control at 100, the
    // splitter at 3 and another at 50: 470 - 153 + 100 = 417.
    maxSize_ = (horizontal ? parent->ClientWidth() : parent->ClientHeight()) - MinSize;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (!c->GetVisible()) continue;
        if (horizontal && (c->GetAlign() == alLeft || c->GetAlign() == alRight)) maxSize_ -= c->GetWidth();
        if (!horizontal && (c->GetAlign() == alTop || c->GetAlign() == alBottom)) maxSize_ -= c->GetHeight();
    }
    maxSize_ += startSize_;
}

// Works from the size at mouse down, not the present one, so rounding or limits do not add up over
// many moves.
void TSplitter::Resize(int delta) {
    int size = startSize_ + delta;
    size = std::min(size, maxSize_);
    // Applied last, so the lower limit wins over the upper one. From 100 a delta of -90 stops at
    // MinSize 30, while a control that started at 20 has 20 as its limit and is not forced to
    // grow.
    size = std::max(size, std::min(MinSize, startSize_));
    if (GetAlign() == alLeft || GetAlign() == alRight) {
        if (size != control_->GetWidth()) control_->SetWidth(size);
    } else {
        if (size != control_->GetHeight()) control_->SetHeight(size);
    }
}

void TSplitter::DoMouseMove(TShiftState shift, int x, int y) {
    TGraphicControl::DoMouseMove(shift, x, y);
    if (!dragging_ || !control_) return;
    const TPoint p{x + GetLeft(), y + GetTop()};
    switch (GetAlign()) {
        case alLeft: Resize(p.X - down_.X); break;
        // For right and bottom alignment the control lies beyond the splitter, so moving back
        // towards the left or top makes it larger.
        case alRight: Resize(down_.X - p.X); break;
        case alTop: Resize(p.Y - down_.Y); break;
        case alBottom: Resize(down_.Y - p.Y); break;
        default: break;
    }
}

void TSplitter::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (dragging_ && button == mbLeft) {
        // Takes in the release position, which may differ from that of the last move.
        DoMouseMove(shift, x, y);
        dragging_ = false;
        const bool horizontal = GetAlign() == alLeft || GetAlign() == alRight;
        const int size = control_ ? (horizontal ? control_->GetWidth() : control_->GetHeight()) : startSize_;
        // The drag is closed before OnMoved runs, so the handler finds no drag in progress. It is
        // called only if the size really changed.
        control_ = nullptr;
        if (size != startSize_ && OnMoved) OnMoved(*this);
    }
    TGraphicControl::DoMouseUp(button, shift, x, y);
}

void TSplitter::Paint() {
    TCanvas& canvas = Canvas();
    canvas.Brush().SetColor(GetColor());
    canvas.FillRect(ClientRect());
    if (!Beveled) return;
    TRect r = ClientRect();
    Frame3D(canvas, r, clBtnHighlight, clBtnShadow, 1);
}

// ---- TScrollBox ---------------------------------------------------------------------

namespace {

// Keeps the scroll range in step with the children's geometry.
class TScrollRangeWatcher : public QObject {
public:
    TScrollRangeWatcher(TScrollBox* box, QObject* parent) : QObject(parent), box_(box) {}
    void Detach() { box_ = nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
            case QEvent::ChildAdded:
                // The filter starts on the inner widget; joining each new child widget is what
                // makes that child's own moves, resizes and visibility changes arrive here.
                if (auto* ce = static_cast<QChildEvent*>(e); ce->child()->isWidgetType())
                    ce->child()->installEventFilter(this);
                [[fallthrough]];
            case QEvent::ChildRemoved:
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                // The update may move or resize the inner widget and so come back here. It settles
                // because Qt sends no event when the geometry set is the one already there.
                if (box_ && watched != nullptr) box_->UpdateScrollRange();
                break;
            default: break;
        }
        // The watcher just looks on; returning true would keep the event from its widget.
        return false;
    }

private:
    TScrollBox* box_;
};

// Looks at direct children only, so a scroll bar placed as content inside the inner widget is not
// mistaken for one of the box's own.
QScrollBar* BarAt(const QWidget* peer, Qt::Orientation o) {
    for (QScrollBar* b : peer->findChildren<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly))
        if (b->orientation() == o) return b;
    return nullptr;
}

}  // namespace

// clang-format off
QMX_BEGIN_CLASS(TScrollBox, TWinControl)
    .Bool("AutoScroll", &TScrollBox::AutoScroll).Default(true)
    .Enum("BorderStyle", &TScrollBox::GetBorderStyle, &TScrollBox::SetBorderStyle).Default(bsSingle)
    .Int("Color", &TControl::GetColor, &TControl::SetColor).Default(clBtnFace).Idents(ColorPropertyType())
    .Obj("Font", FontOfExtctrls)
    .Int("HorzIncrement", &TScrollBox::GetHorzIncrement, &TScrollBox::SetHorzIncrement).Default(8)
    .Int("VertIncrement", &TScrollBox::GetVertIncrement, &TScrollBox::SetVertIncrement).Default(8)
    .Bool("Tracking", &TScrollBox::GetTracking, &TScrollBox::SetTracking).Default(false)
QMX_END_CLASS()
// clang-format on

TScrollBox::TScrollBox(TComponent* owner) : TWinControl(owner) {
    auto* peer = new TPlainPeer(this, pfNone);
    peer->setAutoFillBackground(true);
    // The inner widget carries the children and is moved as a whole to scroll. It is created
    // before the bars, its siblings, which therefore lie above it.
    inner_ = new QWidget(peer);
    inner_->show();
    for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
        auto* bar = new QScrollBar(o, peer);
        bar->hide();
        bar->setTracking(tracking_);
        bar->setSingleStep(o == Qt::Horizontal ? horzIncrement_ : vertIncrement_);
        // Moving a bar changes nothing but its value; the update then shifts the inner widget to
        // match.
        QObject::connect(bar, &QScrollBar::valueChanged, bar,
                         [this] { GuardEvent(this, [&] { UpdateScrollRange(); }); });
    }
    auto* watcher = new TScrollRangeWatcher(this, peer);
    inner_->installEventFilter(watcher);
    AttachWidget(peer);
    SetBounds(0, 0, 185, 41);
}

TScrollBox::~TScrollBox() {
    if (Widget())
        for (auto* w : Widget()->findChildren<TScrollRangeWatcher*>()) w->Detach();
}

QWidget* TScrollBox::ClientWidget() const { return inner_; }

void TScrollBox::SetBorderStyle(TBorderStyle v) {
    borderStyle_ = v == bsNone ? bsNone : bsSingle;
    UpdateScrollRange();
}

// The size the content needs, from the far edges of visible, unaligned children. Aligned ones take
// their size from the client area, so counting them would make the range depend on itself.
TSize TScrollBox::ScrollExtent() const {
    TSize s{0, 0};
    for (int i = 0; i < ControlCount(); ++i) {
        const TControl* c = Controls(i);
        if (!c->GetVisible() || c->GetAlign() != alNone) continue;
        s.cx = std::max(s.cx, c->GetLeft() + c->GetWidth());
        s.cy = std::max(s.cy, c->GetTop() + c->GetHeight());
    }
    return s;
}

namespace {
int Border(TBorderStyle s) { return s == bsNone ? 0 : 2; }
// Taken from the size hint, so the thickness is known while the bar is still hidden.
int BarThickness(const QWidget* peer, Qt::Orientation o) {
    QScrollBar* b = BarAt(peer, o);
    if (!b) return 0;
    return o == Qt::Vertical ? b->sizeHint().width() : b->sizeHint().height();
}
}  // namespace

int TScrollBox::ClientWidth() const {
    int w = GetWidth() - 2 * Border(borderStyle_);
    if (Widget()) {
        QScrollBar* v = BarAt(Widget(), Qt::Vertical);
        // isHidden tells whether the bar itself was switched off. isVisible would also be false
        // while a parent window is not shown, and the width would then be wrong.
        if (v && !v->isHidden()) w -= BarThickness(Widget(), Qt::Vertical);
    }
    return std::max(0, w);
}

int TScrollBox::ClientHeight() const {
    int h = GetHeight() - 2 * Border(borderStyle_);
    if (Widget()) {
        QScrollBar* b = BarAt(Widget(), Qt::Horizontal);
        if (b && !b->isHidden()) h -= BarThickness(Widget(), Qt::Horizontal);
    }
    return std::max(0, h);
}

// Decides which bars are needed, sets their ranges and places, then positions the inner widget.
// The ranges are set even with AutoScroll off, so ScrollTo still works while the bars stay hidden.
void TScrollBox::UpdateScrollRange() {
    QWidget* peer = Widget();
    if (!peer || !inner_) return;
    QScrollBar* hb = BarAt(peer, Qt::Horizontal);
    QScrollBar* vb = BarAt(peer, Qt::Vertical);
    const int b = Border(borderStyle_);
    const TSize extent = ScrollExtent();
    const int fullW = std::max(0, GetWidth() - 2 * b), fullH = std::max(0, GetHeight() - 2 * b);
    const int vw = BarThickness(peer, Qt::Vertical), hh = BarThickness(peer, Qt::Horizontal);
    // A bar is needed when the extent passes the area left by the other bar.
    bool needH = AutoScroll && extent.cx > fullW;
    // One bar can call for the other. With 100 x 100 inside, bars 16 thick and content 90 x 120,
    // height forces the vertical bar; 90 then exceeds 100 - 16 = 84, so the horizontal bar is
    // needed too. The ranges become 0 to 6 and 0 to 36.
    bool needV = AutoScroll && extent.cy > (needH ? fullH - hh : fullH);
    if (!needH && needV) needH = AutoScroll && extent.cx > fullW - vw;
    const int cw = std::max(0, fullW - (needV ? vw : 0));
    const int ch = std::max(0, fullH - (needH ? hh : 0));
    {
        // A smaller range can pull the value back, and the signal for that would enter this method
        // again halfway through.
        const QSignalBlocker bh(hb), bv(vb);
        hb->setRange(0, std::max(0, extent.cx - cw));
        hb->setPageStep(std::max(1, cw));
        vb->setRange(0, std::max(0, extent.cy - ch));
        vb->setPageStep(std::max(1, ch));
        hb->setGeometry(b, b + ch, cw, hh);
        vb->setGeometry(b + cw, b, vw, ch);
        hb->setVisible(needH);
        vb->setVisible(needV);
    }
    // Read after the ranges have limited the values. The widget is never smaller than the visible
    // area, so aligned children have the whole of it to fill.
    inner_->setGeometry(b - hb->value(), b - vb->value(), std::max(cw, extent.cx), std::max(ch, extent.cy));
}

void TScrollBox::SetHorzIncrement(int v) {
    horzIncrement_ = std::max(1, v);
    if (Widget()) BarAt(Widget(), Qt::Horizontal)->setSingleStep(horzIncrement_);
}

void TScrollBox::SetVertIncrement(int v) {
    vertIncrement_ = std::max(1, v);
    if (Widget()) BarAt(Widget(), Qt::Vertical)->setSingleStep(vertIncrement_);
}

void TScrollBox::SetTracking(bool v) {
    tracking_ = v;
    if (Widget())
        for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) BarAt(Widget(), o)->setTracking(v);
}

int TScrollBox::HorzPosition() const { return Widget() ? BarAt(Widget(), Qt::Horizontal)->value() : 0; }
int TScrollBox::VertPosition() const { return Widget() ? BarAt(Widget(), Qt::Vertical)->value() : 0; }

void TScrollBox::ScrollTo(int x, int y) {
    // The bars limit a new value to their present range, so the range has to be current before the
    // values are set.
    UpdateScrollRange();
    QScrollBar* hb = BarAt(Widget(), Qt::Horizontal);
    QScrollBar* vb = BarAt(Widget(), Qt::Vertical);
    {
        const QSignalBlocker bh(hb), bv(vb);
        hb->setValue(x);
        vb->setValue(y);
    }
    // With the signals blocked above, this call is what actually moves the content, once for both
    // directions.
    UpdateScrollRange();
}

// Scrolls vertically if that bar is shown, otherwise horizontally. With no bar shown it returns
// false and leaves the wheel unused; with one shown it returns true even at the end of the range.
bool TScrollBox::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    if (TWinControl::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
    if (!Widget() || wheelDelta == 0) return false;
    UpdateScrollRange();
    QScrollBar* vb = BarAt(Widget(), Qt::Vertical);
    QScrollBar* hb = BarAt(Widget(), Qt::Horizontal);
    const bool vertical = !vb->isHidden();
    if (!vertical && hb->isHidden()) return false;
    // Away from the operator (a positive delta) scrolls up or left.
    const long lines = static_cast<long>(QApplication::wheelScrollLines()) * wheelDelta / 120;
    // With three lines per notch, a delta of 120 gives 3 lines, or 24 pixels at the default
    // increment of 8. A fine delta of 30 rounds to 0 lines and is raised to one, so small wheel
    // steps still move.
    const int step = static_cast<int>((lines != 0 ? lines : (wheelDelta > 0 ? 1 : -1)) *
                                      (vertical ? vertIncrement_ : horzIncrement_));
    if (vertical) ScrollTo(HorzPosition(), std::clamp(VertPosition() - step, 0, vb->maximum()));
    else ScrollTo(std::clamp(HorzPosition() - step, 0, hb->maximum()), VertPosition());
    return true;
}

// Scrolls just far enough to show a direct child; other controls are ignored. With 100 visible at
// x = 0, a child from 150 to 200 gives x = min(150, 100) = 100. One from 50 to 250 is too wide,
// and min(50, 150) = 50 shows its left edge.
void TScrollBox::ScrollInView(TControl* control) {
    if (!control || control->GetParent() != this) return;
    int x = HorzPosition(), y = VertPosition();
    const TRect r = control->BoundsRect();
    if (r.Left < x) x = r.Left;
    else if (r.Right > x + ClientWidth()) x = std::min(r.Left, r.Right - ClientWidth());
    if (r.Top < y) y = r.Top;
    else if (r.Bottom > y + ClientHeight()) y = std::min(r.Top, r.Bottom - ClientHeight());
    ScrollTo(x, y);
}

// ---- TShape ----------------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TShape, TGraphicControl)
    .Obj("Brush", [](const TShape& s) { return &s.Brush(); })
    .Obj("Pen", [](const TShape& s) { return &s.Pen(); })
    .Enum("Shape", &TShape::GetShape, &TShape::SetShape).Default(stRectangle)
QMX_END_CLASS()
// clang-format on

TShape::TShape(TComponent* owner)
    : TGraphicControl(owner), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()) {
    // Pen and brush can be changed directly by the program, so the shape listens to them to
    // repaint.
    pen_->OnChange = [this](TObject&) { Invalidate(); };
    brush_->OnChange = [this](TObject&) { Invalidate(); };
    SetBounds(0, 0, 65, 65);
}

TShape::~TShape() = default;

void TShape::SetShape(TShapeType v) {
    shape_ = v;
    Invalidate();
}

void TShape::Paint() {
    TCanvas& canvas = Canvas();
    canvas.SetPen(*pen_);
    canvas.SetBrush(*brush_);
    const int pw = pen_->GetWidth();
    // Moves the outline in by half the pen so a thick line stays inside the control. At 65 wide
    // with a pen of 4, x is 2 and w is 62.
    int x = pw / 2, y = x;
    int w = GetWidth() - pw + 1, h = GetHeight() - pw + 1;
    // A pen of width 0 is treated as one pixel wide; without this the shape would come out one
    // pixel too large.
    if (pw == 0) {
        --w;
        --h;
    }
    // The shorter side gives the equal-sided shapes their size and centres them: 65 x 41 with a
    // pen of 1 makes a square of 41 at x = 12. It also sets the corner rounding, here 41 / 4 = 10.
    const int s = std::min(w, h);
    if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
        x += (w - s) / 2;
        y += (h - s) / 2;
        w = h = s;
    }
    switch (shape_) {
        case stRectangle:
        case stSquare: canvas.Rectangle(x, y, x + w, y + h); break;
        case stRoundRect:
        case stRoundSquare: canvas.RoundRect(x, y, x + w, y + h, s / 4, s / 4); break;
        case stEllipse:
        case stCircle: canvas.Ellipse(x, y, x + w, y + h); break;
    }
}

}  // namespace qmx
