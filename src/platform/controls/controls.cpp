/*
 * Keeps the state of controls (bounds, alignment, text, colour, font, visibility) in C++ objects
 * and mirrors it onto a Qt widget, the peer, once one is attached. Setters store first and then
 * push, so they also work before a peer or a parent exists; attaching the widget and setting the
 * parent push what was stored. A size change goes from SetBounds through the parent's Realign to
 * BoundsChanged, which moves the peer, runs OnResize and lays out the children in turn. Keys pass
 * the top-level window's preview before they reach the control's own handler. Custom controls
 * paint into a kept image that is copied to the screen, while graphic controls paint straight onto
 * their widget.
 */
#include "platform/controls/controls.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>

#include <algorithm>

#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/qt_canvas.h"
#include "platform/controls/qt_controls_p.h"
#include "platform/graphics/qt_fonts.h"
#include "platform/graphics/fonts.h"
#include "platform/rtl/value_scope.h"

namespace qmx {

namespace {

constexpr TIdentMapEntry kCursorIdents[] = {
    {crDefault, "crDefault"},     {crNone, "crNone"},           {crArrow, "crArrow"},
    {crCross, "crCross"},         {crIBeam, "crIBeam"},         {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},       {crSizeNWSE, "crSizeNWSE"},   {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},     {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},       {crHSplit, "crHSplit"},       {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"},     {crNo, "crNo"},
    {crAppStart, "crAppStart"},   {crHelp, "crHelp"},           {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"},
};

// The control's font for the peer, at the screen's resolution.
QFont ToRuntimeFont(const TFont& font) {
    // The style set becomes separate fields here: bold turns into one of two weights, the rest
    // into flags. The font's colour is not carried over; ApplyColorAndFont puts it into the
    // palette.
    TLogFont lf;
    lf.FaceName = font.GetName();
    lf.Height = font.GetHeight();
    lf.Weight = font.GetStyle().Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.Italic = font.GetStyle().Contains(fsItalic);
    lf.Underline = font.GetStyle().Contains(fsUnderline);
    lf.StrikeOut = font.GetStyle().Contains(fsStrikeOut);
    return ToQFont(lf);
}

}  // namespace

// Several cursors share one Qt shape, so the mapping cannot be turned back. Values without a case,
// crDefault and crArrow among them, give the arrow; SetCursor handles crDefault before it gets
// here.
Qt::CursorShape ToCursorShape(TCursor cursor) {
    switch (cursor) {
        case crNone: return Qt::BlankCursor;
        case crCross: return Qt::CrossCursor;
        case crIBeam: return Qt::IBeamCursor;
        case crSizeNESW: return Qt::SizeBDiagCursor;
        case crSizeNS: return Qt::SizeVerCursor;
        case crSizeNWSE: return Qt::SizeFDiagCursor;
        case crSizeWE: return Qt::SizeHorCursor;
        case crUpArrow: return Qt::UpArrowCursor;
        case crHourGlass:
        case crSQLWait: return Qt::WaitCursor;
        case crDrag:
        case crMultiDrag: return Qt::DragCopyCursor;
        case crNoDrop:
        case crNo: return Qt::ForbiddenCursor;
        case crHSplit: return Qt::SplitHCursor;
        case crVSplit: return Qt::SplitVCursor;
        case crAppStart: return Qt::BusyCursor;
        case crHelp: return Qt::WhatsThisCursor;
        case crHandPoint: return Qt::PointingHandCursor;
        case crSizeAll: return Qt::SizeAllCursor;
        default: return Qt::ArrowCursor;
    }
}

// The type is built on the first call and lives until the program ends, so callers may keep the
// reference.
const TIntegerType& CursorPropertyType() {
    static const TIntegerType type{"TCursor", kCursorIdents};
    return type;
}

// Modifiers and buttons end up in one set: Ctrl held during a left drag gives ssCtrl and ssLeft.
// Modifiers and buttons not tested here, such as Meta, are dropped.
TShiftState ShiftFromRuntime(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
    TShiftState s;
    if (mods & Qt::ShiftModifier) s.Include(ssShift);
    if (mods & Qt::AltModifier) s.Include(ssAlt);
    if (mods & Qt::ControlModifier) s.Include(ssCtrl);
    if (buttons & Qt::LeftButton) s.Include(ssLeft);
    if (buttons & Qt::RightButton) s.Include(ssRight);
    if (buttons & Qt::MiddleButton) s.Include(ssMiddle);
    return s;
}

// Extra buttons, such as back and forward, come out as mbLeft. A caller that must tell them apart
// has to look at the Qt button itself.
TMouseButton MouseButtonFromRuntime(Qt::MouseButton button) {
    switch (button) {
        case Qt::RightButton: return mbRight;
        case Qt::MiddleButton: return mbMiddle;
        default: return mbLeft;
    }
}

// ColorToRGB comes first because a TColor may name a system colour, which has no red, green and
// blue parts of its own to take out. The result is opaque.
QColor ToQColor(TColor color) {
    const int32_t rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// The property holds a bare void pointer, and the cast back is unchecked: it must have been stored
// from a TControl*, not from a pointer to a derived class or another base. Widgets without the
// property give null.
TControl* ControlOfWidget(const QWidget* widget) {
    if (!widget) return nullptr;
    const QVariant v = widget->property("qmxControl");
    return v.isValid() ? static_cast<TControl*>(v.value<void*>()) : nullptr;
}

// A left press arms the click. Qt reports the second press of a double click as its own event
// type, which disarms it, so press, release, double click, release gives one click and not two.
// Other buttons leave the state alone.
void TClickAccess::Pressed(TControl& control, const QMouseEvent& e) {
    if (e.button() == Qt::LeftButton) control.clicked_ = control.ClickEvents && e.type() == QEvent::MouseButtonPress;
}

// The press is used up before the tests, so a release outside the peer cancels the click for good.
// The event position must be in the peer's own coordinates, as its rectangle is.
bool TClickAccess::Released(TControl& control, const QMouseEvent& e, const QWidget& peer) {
    if (e.button() != Qt::LeftButton) return false;
    const bool armed = control.clicked_;
    control.clicked_ = false;
    return armed && control.ClickEvents && peer.rect().contains(e.position().toPoint());
}

// A control without a parent is its own top. The result is null when the topmost control does not
// take modal results.
IModalResultTarget* ModalResultTargetOf(TControl& control) {
    TControl* top = &control;
    while (top->GetParent()) top = top->GetParent();
    return dynamic_cast<IModalResultTarget*>(top);
}

// Letters, digits and function keys run in sequence on both sides, so an offset maps them: Key_5
// gives '5', or Numpad0 + 5 from the keypad. Letters give the capital's code whatever Shift says.
// A key without a counterpart gives 0, which the key handlers also read as "already handled".
uint16_t VirtualKeyFromRuntimeKey(int key, bool keypad) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<uint16_t>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<uint16_t>((keypad ? vk::Numpad0 : '0') + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return static_cast<uint16_t>(vk::F1 + (key - Qt::Key_F1));
    switch (key) {
        case Qt::Key_Backspace: return vk::Back;
        // Qt reports Shift+Tab as a key of its own; here it is plain Tab, and the direction has to
        // come from the shift state.
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return vk::Tab;
        case Qt::Key_Return:
        case Qt::Key_Enter: return vk::Return;
        case Qt::Key_Shift: return vk::Shift;
        case Qt::Key_Control: return vk::Control;
        case Qt::Key_Alt: return vk::Menu;
        case Qt::Key_Escape: return vk::Escape;
        case Qt::Key_Space: return vk::Space;
        case Qt::Key_PageUp: return vk::Prior;
        case Qt::Key_PageDown: return vk::Next;
        case Qt::Key_End: return vk::End;
        case Qt::Key_Home: return vk::Home;
        case Qt::Key_Left: return vk::Left;
        case Qt::Key_Up: return vk::Up;
        case Qt::Key_Right: return vk::Right;
        case Qt::Key_Down: return vk::Down;
        case Qt::Key_Insert: return vk::Insert;
        case Qt::Key_Delete: return vk::Delete;
        // Plus and minus map to the keypad codes wherever they were typed, as the keypad flag is
        // not looked at here.
        case Qt::Key_Plus: return vk::Add;
        case Qt::Key_Minus: return vk::Subtract;
        default: return 0;
    }
}

// ---- TControl -----------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TControl, TComponent)
    .Int("Left", &TControl::GetLeft, &TControl::SetLeft)
    .Int("Top", &TControl::GetTop, &TControl::SetTop)
    .Int("Width", &TControl::GetWidth, &TControl::SetWidth)
    .Int("Height", &TControl::GetHeight, &TControl::SetHeight)
    .Enum("Align", &TControl::GetAlign, &TControl::SetAlign).Default(alNone)
    .Bool("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(true)
    .Bool("Enabled", &TControl::GetEnabled, &TControl::SetEnabled).Default(true)
    .Str("Caption", &TControl::GetCaption, &TControl::SetCaption)
    .Str("Hint", &TControl::GetHint, &TControl::SetHint)
    .Bool("ShowHint", &TControl::GetShowHint, &TControl::SetShowHint).Default(false)
    .Event("OnClick", &TControl::OnClick)
    .Event("OnDblClick", &TControl::OnDblClick)
    .Event("OnMouseDown", &TControl::OnMouseDown)
    .Event("OnMouseUp", &TControl::OnMouseUp)
    .Event("OnMouseMove", &TControl::OnMouseMove)
    .Event("OnResize", &TControl::OnResize)
QMX_END_CLASS()
// clang-format on

TControl::TControl(TComponent* owner) : TComponent(owner), color_(clBtnFace), font_(std::make_unique<TFont>()) {
    // Changes made directly to the font object reach the peer through this. Capturing this is
    // sound because the control owns the font.
    font_->OnChange = [this](TObject&) { ApplyColorAndFont(); };
}

// The order matters: the drag is dropped and the peer detached first, so that events caused by the
// teardown do not call into a dying control. The parent forgets the control before the widget
// goes, since RemoveControl may lay out the siblings. Derived destructors have already called
// Detach, so it must bear being called again.
TControl::~TControl() {
    if (drag_) TDragAccess::Abandon(*drag_);
    if (auto* peer = dynamic_cast<TPeerLink*>(widget_)) peer->Detach();
    if (parent_) parent_->RemoveControl(this);
    parent_ = nullptr;
    delete widget_;
    widget_ = nullptr;
}

TComponent* TControl::GetParentComponent() const { return parent_; }

// A parent that is not a TWinControl is ignored, and so is null: this call cannot take a control
// out of its parent.
void TControl::SetParentComponent(TComponent* parent) {
    if (auto* win = dynamic_cast<TWinControl*>(parent)) SetParent(win);
}

// The control owns the widget from here on and deletes it in its destructor, so closing must not
// make Qt delete it as well. It stays hidden until SetParent places and shows it.
void TControl::AttachWidget(QWidget* widget) {
    widget_ = widget;
    widget_->setAttribute(Qt::WA_DeleteOnClose, false);
    widget_->hide();
    ApplyColorAndFont();
    TextChanged();
}

// The old parent lets go before the new one takes the control, so it is never in two child lists.
// InsertControl measures the anchors against the new parent's client area. Null is allowed and
// leaves the control without a parent, its peer hidden.
void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    if (parent_) parent_->RemoveControl(this);
    parent_ = parent;
    if (parent_) parent_->InsertControl(this);
    if (widget_) {
        const bool wasVisible = layout_.Visible;
        widget_->setParent(parent_ ? parent_->ClientWidget() : nullptr);
        ApplyGeometry();
        // Qt hides a widget when its parent changes, so visibility is set again from the control's
        // own flag, after the geometry, so that it does not show at the old place.
        widget_->setVisible(parent_ && wasVisible);
    }
    if (parent_) parent_->Realign();
}

// For an aligned control the parent has the last word. Asked to go from height 20 to 30, the
// control stores 30 and Realign runs; if that changes the bounds again, Realign calls
// BoundsChanged, and if it leaves them, the call is made here. Either way OnResize runs once for
// the change.
void TControl::SetBounds(int left, int top, int width, int height) {
    // Negative sizes become 0, also before the comparison, so asking for width -5 on a control of
    // width 0 counts as no change.
    const TControlBounds b{left, top, std::max(0, width), std::max(0, height)};
    // Equal bounds may be skipped only once the anchor rules are captured; until then even
    // unchanged bounds must go through SetControlBounds.
    if (b == layout_.Bounds && layout_.AnchorRules.Captured) return;
    if (parent_) {
        const TControlBounds before = layout_.Bounds;
        SetControlBounds(layout_, b, parent_->ClientWidth(), parent_->ClientHeight());
        if (layout_.Align != alNone) {
            const TControlBounds asked = layout_.Bounds;
            parent_->Realign();
            // The parent applies what its alignment moves; bounds it leaves
            // as asked (an aligned label's new height) are this control's
            // own change, which its peer must show too.
            if (layout_.Bounds == asked && !(asked == before)) BoundsChanged();
            return;
        }
    } else {
        // Without a parent there is no client area to measure anchors against. The bounds wait
        // here until SetParent applies them.
        layout_.Bounds = b;
    }
    BoundsChanged();
}

TRect TControl::BoundsRect() const {
    const auto& b = layout_.Bounds;
    return TRect{b.Left, b.Top, b.Right(), b.Bottom()};
}

// The frame, outer size less client size, is kept: with width 200 and client width 190, asking for
// 300 sets the width to 310.
void TControl::SetClientWidth(int v) { SetWidth(GetWidth() - ClientWidth() + v); }
void TControl::SetClientHeight(int v) { SetHeight(GetHeight() - ClientHeight() + v); }

// Without a widget there is no place on the screen, and the point comes back unchanged;
// ScreenToClient does the same.
TPoint TControl::ClientToScreen(TPoint p) const {
    if (widget_) {
        const QPoint q = widget_->mapToGlobal(QPoint(p.X, p.Y));
        return TPoint{q.x(), q.y()};
    }
    return p;
}

TPoint TControl::ScreenToClient(TPoint p) const {
    if (widget_) {
        const QPoint q = widget_->mapFromGlobal(QPoint(p.X, p.Y));
        return TPoint{q.x(), q.y()};
    }
    return p;
}

// Right and bottom are exclusive, as in BoundsRect. QRect::right() would be one less: left 10 and
// width 50 give 60 here, but 59 there.
TRect TControl::PeerBoundsRect() const {
    if (!widget_) return {};
    const QRect g = widget_->geometry();
    return TRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

// A child is judged relative to its parent widget, so it counts as visible even while the window
// around it is hidden. A top-level widget must really be on show.
bool TControl::PeerVisible() const {
    if (!widget_) return false;
    return widget_->parentWidget() ? widget_->isVisibleTo(widget_->parentWidget()) : widget_->isVisible();
}

void TControl::SetAlign(TAlign align) {
    if (align == layout_.Align) return;
    layout_.Align = align;
    if (parent_) parent_->Realign();
}

// The distances are measured anew from the present sizes, so the control stays where it is and the
// new anchors act from the next resize. Without a parent, InsertControl measures them later.
void TControl::SetAnchors(TAnchors anchors) {
    layout_.Anchors = anchors;
    if (parent_) CaptureAnchorRules(layout_, parent_->ClientWidth(), parent_->ClientHeight());
}

// Without a parent only the flag changes, and SetParent applies it later. An aligned control also
// makes the parent lay out again, because its siblings share the space with it.
void TControl::SetVisible(bool visible) {
    if (visible == layout_.Visible) return;
    layout_.Visible = visible;
    if (widget_ && parent_) widget_->setVisible(visible);
    if (parent_ && layout_.Align != alNone) parent_->Realign();
}

// The flags are followed up to the top, where the widget decides, so a visible control on a closed
// window is not showing.
bool TControl::Showing() const {
    if (!layout_.Visible) return false;
    return parent_ ? parent_->Showing() : (widget_ && widget_->isVisible());
}

// This is the control's own flag; a disabled parent does not change it. CanFocus therefore walks
// the whole chain.
void TControl::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (widget_) widget_->setEnabled(enabled);
    EnabledChanged();
}

void TControl::SetTextValue(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    TextChanged();
}

// There is no early return for an equal colour: setting it still ends the tie to the parent's
// colour.
void TControl::SetColor(TColor color) {
    color_ = color;
    ParentColor = false;
    ApplyColorAndFont();
}

// The font is copied into the control's own and the caller keeps its object. Null changes nothing.
void TControl::SetFont(TFont* font) {
    if (font) font_->Assign(*font);
}

void TControl::ApplyColorAndFont() {
    if (!widget_) return;
    QPalette pal = widget_->palette();
    const QColor back = ToQColor(color_);
    pal.setColor(QPalette::Window, back);
    // The font's colour is the text of an enabled control; a disabled one
    // writes its text in the system's grey whatever its font says, so the
    // operator sees at a glance what cannot be pressed.
    const QColor fore = ToQColor(font_->GetColor());
    const QColor grey = ToQColor(clGrayText);
    // Qt widgets take their text colour from different roles, labels from WindowText, edits from
    // Text and buttons from ButtonText, so all three are set.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        pal.setColor(QPalette::Active, role, fore);
        pal.setColor(QPalette::Inactive, role, fore);
        pal.setColor(QPalette::Disabled, role, grey);
    }
    // A font change leaves the colours: the widget's palette already holds
    // them, set as its own, and setting it again would only resolve it anew.
    const QPalette& current = widget_->palette();
    // Equal colours are not enough to skip the call. The resolve mask tells which entries are the
    // widget's own; an entry merely inherited with the same colour must still be set, or a later
    // palette change of the parent would replace it.
    if (!(pal == current && pal.resolveMask() == current.resolveMask())) widget_->setPalette(pal);
    widget_->setFont(ToRuntimeFont(*font_));
}

// The text is kept even while hints are off; the peer then gets an empty tooltip, which shows
// nothing.
void TControl::SetHint(const std::string& hint) {
    hint_ = hint;
    if (widget_) widget_->setToolTip(showHint_ ? QString::fromStdString(hint_) : QString());
}

void TControl::SetShowHint(bool v) {
    showHint_ = v;
    // Passing the field to its own setter leaves the text as it is and pushes the tooltip again
    // under the new flag.
    SetHint(hint_);
}

void TControl::SetCursor(TCursor cursor) {
    cursor_ = cursor;
    if (!widget_) return;
    // Unsetting lets the parent widget's cursor show through, which setting an arrow would not.
    if (cursor == crDefault) widget_->unsetCursor();
    else widget_->setCursor(ToCursorShape(cursor));
}

void TControl::Invalidate() {
    if (widget_) widget_->update();
}

// Paints before it returns, while Invalidate only queues a request that Qt may merge with others.
void TControl::Repaint() {
    if (widget_) widget_->repaint();
}

void TControl::Update() {
    if (widget_ && widget_->isVisible()) widget_->repaint();
}

void TControl::BringToFront() {
    if (widget_) widget_->raise();
}

void TControl::SendToBack() {
    if (widget_) widget_->lower();
}

void TControl::Click() {
    if (OnClick) OnClick(*this);
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(*this);
}

void TControl::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown) OnMouseDown(*this, button, shift, x, y);
}

void TControl::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp) OnMouseUp(*this, button, shift, x, y);
}

void TControl::DoMouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove) OnMouseMove(*this, shift, x, y);
}

void TControl::MouseEnter() {
    if (OnMouseEnter) OnMouseEnter(*this);
}

void TControl::MouseLeave() {
    if (OnMouseLeave) OnMouseLeave(*this);
}

// The general handler goes first and can end the matter. Otherwise the sign picks the direction:
// -120 runs the down handler, 120 the up handler, and 0 counts as unhandled.
bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    bool handled = false;
    if (OnMouseWheel) OnMouseWheel(*this, shift, wheelDelta, mousePos, handled);
    if (handled) return true;
    if (wheelDelta < 0) return DoMouseWheelDown(shift, mousePos);
    if (wheelDelta > 0) return DoMouseWheelUp(shift, mousePos);
    return false;
}

bool TControl::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
    bool handled = false;
    if (OnMouseWheelDown) OnMouseWheelDown(*this, shift, mousePos, handled);
    return handled;
}

bool TControl::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
    bool handled = false;
    if (OnMouseWheelUp) OnMouseWheelUp(*this, shift, mousePos, handled);
    return handled;
}

// The wheel climbs from this control through its parents until one reports it handled; handlers on
// the way get their own control as the sender. False means nobody took it.
bool TControl::MouseWheelHandler(TShiftState shift, int wheelDelta, TPoint mousePos) {
    for (TControl* c = this; c; c = c->GetParent())
        if (c->DoMouseWheel(shift, wheelDelta, mousePos)) return true;
    return false;
}

void TControl::Resize() {
    if (OnResize) OnResize(*this);
}

// A control without a parent is not placed here, so its stored bounds do not move a top-level
// widget.
void TControl::ApplyGeometry() {
    if (!widget_ || !parent_) return;
    const auto& b = layout_.Bounds;
    widget_->setGeometry(b.Left, b.Top, b.Width, b.Height);
}

// The peer moves first, so OnResize handlers find it at its new size. TWinControl lays out its
// children only after this, so those handlers still see the children's old bounds.
void TControl::BoundsChanged() {
    ApplyGeometry();
    Resize();
}

// Measures the anchors again from the sizes that stand now, replacing those InsertControl took
// when the control entered its parent, perhaps before either had its final size.
void TControl::Loaded() {
    TComponent::Loaded();
    if (parent_) CaptureAnchorRules(layout_, parent_->ClientWidth(), parent_->ClientHeight());
}

// ---- TWinControl --------------------------------------------------------------------

// clang-format off
QMX_BEGIN_CLASS(TWinControl, TControl)
    .Int("TabOrder", &TWinControl::GetTabOrder, &TWinControl::SetTabOrder)
    .Bool("TabStop", &TWinControl::TabStop).Default(false)
    .Event("OnEnter", &TWinControl::OnEnter)
    .Event("OnExit", &TWinControl::OnExit)
    .Event("OnKeyDown", &TWinControl::OnKeyDown)
    .Event("OnKeyUp", &TWinControl::OnKeyUp)
    .Event("OnKeyPress", &TWinControl::OnKeyPress)
QMX_END_CLASS()
// clang-format on

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
    // Hiding the children sends enter and leave events to this peer: they
    // must not reach the half-destroyed control.
    if (auto* peer = dynamic_cast<TPeerLink*>(Widget())) peer->Detach();
    // Children go with their parent, whoever owns them.
    while (!controls_.empty()) {
        // The child leaves the list and loses its parent before it is deleted, so its destructor
        // does not call RemoveControl here and start a layout. The list is read afresh each time
        // round, which allows a child's destruction to remove others from it.
        TControl* child = controls_.back();
        controls_.pop_back();
        child->parent_ = nullptr;
        if (child->widget_) child->widget_->setParent(nullptr);
        delete child;
    }
}

// SetParent calls this once the old parent has let go; duplicates are not looked for. The new
// child goes last, so a windowed one also gets the last tab position. Creation numbers only grow
// and are not reused after a removal.
void TWinControl::InsertControl(TControl* control) {
    controls_.push_back(control);
    control->layout_.CreationOrder = nextCreation_++;
    CaptureAnchorRules(control->layout_, ClientWidth(), ClientHeight());
}

// A control that is not in the list is ignored. Its parent pointer is left alone: SetParent and
// the destructor, which call this, reset it themselves. During destruction no layout is started.
void TWinControl::RemoveControl(TControl* control) {
    auto it = std::find(controls_.begin(), controls_.end(), control);
    if (it == controls_.end()) return;
    const bool aligned = control->layout_.Align != alNone;
    controls_.erase(it);
    if (aligned && !IsDestroying()) Realign();
}

// A control contains itself; null is contained nowhere.
bool TWinControl::ContainsControl(const TControl* control) const {
    for (const TControl* c = control; c; c = c->GetParent())
        if (c == this) return true;
    return false;
}

// The tab order is not stored: it is the position among the windowed children, with graphic
// controls skipped.
std::vector<TWinControl*> TWinControl::TabList() const {
    std::vector<TWinControl*> list;
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c)) list.push_back(w);
    return list;
}

int TWinControl::GetTabOrder() const {
    if (!GetParent()) return -1;
    const auto list = GetParent()->TabList();
    const auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// For children A, g, B, C with g a graphic control, moving C to 0 makes the windowed list C, A, B
// and the children C, g, A, B: g keeps its slot.
void TWinControl::SetTabOrder(int order) {
    TWinControl* parent = GetParent();
    if (!parent || order < 0) return;
    auto& v = parent->controls_;
    // Windowed children keep their relative order; this one moves to the
    // given place among them.
    std::vector<TControl*> wins;
    for (TControl* c : v)
        if (c != this && dynamic_cast<TWinControl*>(c)) wins.push_back(c);
    // The list lacks this control at this point, so its size is the last valid place, and larger
    // orders end up there.
    order = std::min<int>(order, static_cast<int>(wins.size()));
    wins.insert(wins.begin() + order, this);
    size_t wi = 0;
    // The windowed slots are refilled in the new order. There are as many slots as entries because
    // this control, put back above, is one of the parent's children.
    for (auto& c : v)
        if (dynamic_cast<TWinControl*>(c)) c = wins[wi++];
    // Qt's own tab chain is linked pair by pair; children without a peer are stepped over, so the
    // chain does not break at them.
    QWidget* prev = nullptr;
    for (TControl* c : wins) {
        if (prev && c->Widget()) QWidget::setTabOrder(prev, c->Widget());
        if (c->Widget()) prev = c->Widget();
    }
}

// Calls that disable alignment nest; only the one that brings the counter back to 0 lays out, once
// for all the changes in between. A surplus call does nothing.
void TWinControl::EnableAlign() {
    if (alignDisabled_ > 0 && --alignDisabled_ == 0) Realign();
}

// While alignment is disabled the request is dropped, and EnableAlign makes up for it. The layout
// is worked out on copies, written back for all children, and only then announced, so an OnResize
// handler sees the siblings' new bounds as well.
void TWinControl::Realign() {
    if (alignDisabled_ > 0 || aligning_) return;
    std::vector<TControl*> moved;
    {
        // Blocks a nested Realign while copies and children are matched by index. The flag ends
        // with this block, so handlers run below may cause a new layout.
        TValueScope aligning(aligning_, true);
        std::vector<TLayoutControl> states;
        states.reserve(controls_.size());
        for (TControl* c : controls_) states.push_back(c->layout_);
        const TRect r = AlignRect();
        AlignChildren(TControlBounds{r.Left, r.Top, r.Width(), r.Height()}, states);
        for (size_t i = 0; i < controls_.size(); ++i) {
            TControl* c = controls_[i];
            const bool changed = !(c->layout_.Bounds == states[i].Bounds);
            // The whole layout record goes back, not just the bounds, so whatever else
            // AlignChildren changed in it is kept too.
            c->layout_ = states[i];
            if (changed) moved.push_back(c);
        }
    }
    for (TControl* c : moved) c->BoundsChanged();
}

void TWinControl::BoundsChanged() {
    TControl::BoundsChanged();
    Realign();
}

// SetParent puts the children's widgets into this one; by default it is the peer itself.
QWidget* TWinControl::ClientWidget() const { return Widget(); }

// Goes by the flags of the control and all its parents, not by what is on the screen, so a control
// on a window not yet shown can pass.
bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->GetParent())
        if (!c->GetVisible() || !c->GetEnabled()) return false;
    return Widget() != nullptr;
}

void TWinControl::SetFocus() {
    if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    Widget()->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const { return Widget() && Widget()->hasFocus(); }

// The region is copied, so the caller keeps its own; null removes it. The mask limits both what is
// drawn and where the mouse hits the widget, and WindowRegionContains answers from the same copy.
void TWinControl::SetWindowRegion(const TRegion* region) {
    if (region) windowRegion_ = std::make_unique<TRegion>(*region);
    else windowRegion_.reset();
    if (!Widget()) return;
    if (windowRegion_) Widget()->setMask(windowRegion_->impl().Region);
    else Widget()->clearMask();
    Widget()->update();
}

bool TWinControl::WindowRegionContains(int x, int y) const { return !windowRegion_ || windowRegion_->Contains(x, y); }

namespace {

// The top-level window of a control when it previews its controls' keys.
IKeyPreviewTarget* KeyPreviewTargetOf(TWinControl& control) {
    TControl* top = &control;
    while (top->GetParent()) top = top->GetParent();
    // The topmost control gets no preview target, so a window does not preview its own keys before
    // handling them.
    return top == &control ? nullptr : dynamic_cast<IKeyPreviewTarget*>(top);
}

}  // namespace

// The key travels by reference: a preview that sets it to 0 swallows it, the control's handler is
// skipped, and the caller sees the 0 as well. DoKeyUp and DoKeyPress work the same way.
void TWinControl::DoKeyDown(uint16_t& key, TShiftState shift) {
    if (auto* preview = KeyPreviewTargetOf(*this)) {
        preview->PreviewKeyDown(*this, key, shift);
        if (key == 0) return;
    }
    if (OnKeyDown) OnKeyDown(*this, key, shift);
}

bool TWinControl::WantsDialogKey(uint16_t) const { return false; }

// Only Return and Escape are offered to the window, and a control that wants the key for itself
// keeps it. Unlike the preview, the topmost control may be this one. True means the window used
// the key.
bool TWinControl::DialogKey(uint16_t key, TShiftState shift) {
    if (key != vk::Return && key != vk::Escape) return false;
    if (WantsDialogKey(key)) return false;
    TControl* top = this;
    while (top->GetParent()) top = top->GetParent();
    auto* window = dynamic_cast<IKeyPreviewTarget*>(top);
    return window && window->DialogKey(*this, key, shift);
}

void TWinControl::DoKeyUp(uint16_t& key, TShiftState shift) {
    if (auto* preview = KeyPreviewTargetOf(*this)) {
        preview->PreviewKeyUp(*this, key, shift);
        if (key == 0) return;
    }
    if (OnKeyUp) OnKeyUp(*this, key, shift);
}

void TWinControl::DoKeyPress(char& key) {
    if (auto* preview = KeyPreviewTargetOf(*this)) {
        preview->PreviewKeyPress(*this, key);
        if (key == 0) return;
    }
    if (OnKeyPress) OnKeyPress(*this, key);
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(*this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(*this);
}

// ---- painted controls ------------------------------------------------------------------

namespace {

// Runs paint with a canvas on the widget for the duration of one paint event.
template <class C>
void PaintWithCanvas(C& control, TCanvas*& slot, QWidget& widget, void (C::*paint)()) {
    const int dpi = widget.logicalDpiX() > 0 ? widget.logicalDpiX() : 96;
    TQtCanvasDevice device(&widget, dpi, dpi);
    TCanvas canvas(&device);
    canvas.Font().Assign(control.Font());
    canvas.Brush().SetColor(control.GetColor());
    // The slot points to a local canvas, so it must be cleared on both ways out, or Canvas() would
    // later hand out a dead object.
    slot = &canvas;
    try {
        (control.*paint)();
    } catch (...) {
        slot = nullptr;
        throw;
    }
    slot = nullptr;
    device.EndPaint();
}

}  // namespace

// The window image of a custom control and the canvas drawing on it.
struct TCustomControl::TWindowImage {
    // Members are destroyed from the last to the first: the canvas goes before the device, and the
    // device before the image it paints on. Keep this order.
    QImage Image;
    std::unique_ptr<TQtCanvasDevice> Device;
    TCanvas Canvas;
    bool Transparent = false;
    int Dpi = 96;

    // A fresh device (default attributes) over the image.
    void Attach() {
        // The canvas lets go of the old device before that is replaced, so it does not point to a
        // deleted one.
        if (Device) Device->EndPaint();
        Canvas.SetDevice(nullptr);
        Device = std::make_unique<TQtCanvasDevice>(&Image, Dpi, Dpi);
        Canvas.SetDevice(Device.get());
    }
};

// Paint runs only when the image is stale; otherwise a paint event, say after another window moved
// away, just copies the kept image. Image() comes first because it rebuilds the image after a size
// change and marks it stale.
void TPaintAccess::PaintOn(TCustomControl& control, QWidget& widget) {
    TCustomControl::TWindowImage& img = control.Image();
    if (control.imageStale_) {
        img.Attach();
        // Without clearing, the old picture would shine through where Paint draws nothing. An
        // opaque image keeps its old pixels in such places.
        if (img.Transparent) img.Image.fill(0u);
        TCanvas& canvas = img.Canvas;
        canvas.SetPen(TPen());
        canvas.SetBrush(TBrush());
        canvas.Font().Assign(control.Font());
        canvas.Brush().SetColor(control.GetColor());
        control.canvas_ = &canvas;
        ++control.peerPaints_;
        // An invalidation while Paint runs stays for the next paint request.
        control.imageStale_ = false;
        try {
            control.Paint();
        } catch (...) {
            control.canvas_ = nullptr;
            // The picture may be half drawn, so the next paint event tries again.
            control.imageStale_ = true;
            img.Device->EndPaint();
            throw;
        }
        control.canvas_ = nullptr;
    }
    // Also ends drawing done outside Paint through WindowCanvas, so that the image is complete
    // before it is copied.
    if (img.Device) img.Device->EndPaint();
    QPainter painter(&widget);
    // An opaque image replaces the pixels without blending. A transparent one keeps Qt's default
    // mode, which lets the parent's pixels through.
    if (!img.Transparent) painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, img.Image);
    ++control.peerBlits_;
}

// No image is kept here, so Paint runs at each call.
void TPaintAccess::PaintOn(TGraphicControl& control, QWidget& widget) {
    PaintWithCanvas(control, control.canvas_, widget, &TGraphicControl::Paint);
}

// clang-format off
QMX_BEGIN_CLASS(TCustomControl, TWinControl)
QMX_END_CLASS()
// clang-format on

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {
    auto* peer = new TPlainPeer(this, pfPaintsCanvas);
    peer->setFocusPolicy(Qt::StrongFocus);
    // The window image covers the whole client area: nothing to erase.
    peer->setAttribute(Qt::WA_OpaquePaintEvent, true);
    AttachWidget(peer);
}

TCustomControl::~TCustomControl() {
    // No paint may reach the window image while it goes.
    if (auto* peer = dynamic_cast<TPeerLink*>(Widget())) peer->Detach();
    if (image_ && image_->Device) image_->Device->EndPaint();
}

TCanvas& TCustomControl::Canvas() const {
    if (!canvas_) throw EInvalidOperation("The canvas is only valid while painting");
    return *canvas_;
}

// Creates the image on first use and rebuilds it when the size or transparency changes. A rebuild
// loses the old contents, hence the stale mark; otherwise the same image and canvas come back with
// their drawing intact.
TCustomControl::TWindowImage& TCustomControl::Image() {
    if (!image_) {
        image_ = std::make_unique<TWindowImage>();
        // Drawing outside Paint shows at once.
        image_->Canvas.OnChange = [this](TObject&) {
            // While Paint runs canvas_ is set, and its drawing must not ask for yet another paint.
            if (!canvas_ && Widget()) Widget()->update();
        };
    }
    // The image covers the peer (scroll bars of a grid included); without a
    // parent the peer has no geometry, and the client size counts.
    const bool placed = Widget() && GetParent();
    // At least one pixel each way, because a QImage of size 0 is null and cannot be painted on.
    const int w = std::max(1, placed ? Widget()->width() : ClientWidth());
    const int h = std::max(1, placed ? Widget()->height() : ClientHeight());
    const bool transparent = GetColor() == clNone;
    TWindowImage& img = *image_;
    if (img.Image.width() != w || img.Image.height() != h || img.Transparent != transparent || !img.Device) {
        if (img.Device) img.Device->EndPaint();
        // The canvas and the device let go before the image is replaced, as the device paints on
        // it.
        img.Canvas.SetDevice(nullptr);
        img.Device.reset();
        img.Transparent = transparent;
        img.Image = QImage(w, h, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        img.Image.fill(transparent ? 0u : 0xFFFFFFFFu);
        if (Widget() && Widget()->logicalDpiX() > 0) img.Dpi = Widget()->logicalDpiX();
        img.Attach();
        imageStale_ = true;
    }
    return img;
}

TCanvas& TCustomControl::WindowCanvas() {
    // During painting this is the canvas in use, which under PaintTo is not the window image's. It
    // also keeps Image() from rebuilding the image in the middle of Paint.
    if (canvas_) return *canvas_;
    return Image().Canvas;
}

// Pending drawing is ended first so that the pixel is current, but Paint is not run, even on a
// stale image. Points outside give CLR_INVALID.
TColor TCustomControl::WindowImagePixel(int x, int y) {
    TWindowImage& img = Image();
    if (img.Device) img.Device->EndPaint();
    if (x < 0 || y < 0 || x >= img.Image.width() || y >= img.Image.height()) return CLR_INVALID;
    const QRgb p = img.Image.pixel(x, y);
    // Red goes into the lowest byte: red 0x11, green 0x22 and blue 0x33 give 0x332211.
    return static_cast<TColor>(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
}

void TCustomControl::Invalidate() {
    imageStale_ = true;
    TWinControl::Invalidate();
}

void TCustomControl::Repaint() {
    // The mark must come before the base call, which paints at once; set afterwards, the old image
    // would be copied to the screen.
    imageStale_ = true;
    TWinControl::Repaint();
}

void TCustomControl::BoundsChanged() {
    // Marked before the base class runs OnResize, so a handler that repaints already gets a new
    // picture.
    imageStale_ = true;
    TWinControl::BoundsChanged();
}

void TCustomControl::ApplyColorAndFont() {
    imageStale_ = true;
    TWinControl::ApplyColorAndFont();
    // A transparent window lets its parent show through.
    if (Widget()) Widget()->setAttribute(Qt::WA_OpaquePaintEvent, GetColor() != clNone);
}

void TCustomControl::EnabledChanged() {
    imageStale_ = true;
    TWinControl::EnabledChanged();
}

void TCustomControl::DoEnter() {
    // A control may look different with the focus, so the kept picture no longer counts; DoExit
    // does the same.
    imageStale_ = true;
    TWinControl::DoEnter();
}

void TCustomControl::DoExit() {
    imageStale_ = true;
    TWinControl::DoExit();
}

// The default picture is the client area filled with the control's colour.
void TCustomControl::Paint() {
    Canvas().Brush().SetColor(GetColor());
    Canvas().FillRect(ClientRect());
}

// Lends the given canvas to Paint for one call. The window image and its stale mark are not
// touched, and unlike PaintOn nothing sets the control's font or brush on the canvas first.
void TCustomControl::PaintTo(TCanvas& canvas) {
    canvas_ = &canvas;
    try {
        Paint();
    } catch (...) {
        canvas_ = nullptr;
        throw;
    }
    canvas_ = nullptr;
}

// clang-format off
QMX_BEGIN_CLASS(TGraphicControl, TControl)
QMX_END_CLASS()
// clang-format on

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {
    auto* peer = new TPlainPeer(this, pfPaintsCanvas);
    peer->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    AttachWidget(peer);
}

TGraphicControl::~TGraphicControl() = default;

TCanvas& TGraphicControl::Canvas() const {
    if (!canvas_) throw EInvalidOperation("The canvas is only valid while painting");
    return *canvas_;
}

void TGraphicControl::PaintTo(TCanvas& canvas) {
    // The canvas belongs to the caller, so the pointer is dropped again after Paint, also when it
    // throws.
    canvas_ = &canvas;
    try {
        Paint();
    } catch (...) {
        canvas_ = nullptr;
        throw;
    }
    canvas_ = nullptr;
}

}  // namespace qmx
