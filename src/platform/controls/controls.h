// Controls: the visual component model every window is built from.
//
// A TControl is a component with bounds, alignment, anchors, visibility,
// caption, colour, font, hint, cursor and the mouse events. A TWinControl
// can hold child controls, take the focus and receive keys. Every control
// has a widget peer of the GUI runtime that shows it; the peer is created
// with the control and reports the operator's input back to it through the
// public Do... operations, which tests call directly to act as the operator
// (or drive through the peer with test_input.h).
//
// Bounds are kept here, not read back from the peer, so layout, alignment
// and anchors behave the same with or without a display.
//
// State set from code follows the rules of control_events.h: the controls
// keep their state in those models.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/align_layout.h"
#include "platform/components/component.h"
#include "platform/graphics/graphics.h"

class QWidget;

namespace qmx {

class TCanvas;
class TRegion;
class TWinControl;
class TPopupMenu;
struct TControlDragInfo;

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
QMX_ENUM_NAMES(TMouseButton, "mbLeft", "mbRight", "mbMiddle")

enum TShiftStateItem : uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
QMX_ENUM_NAMES(TShiftStateItem, "ssShift", "ssAlt", "ssCtrl", "ssLeft", "ssRight", "ssMiddle", "ssDouble")
using TShiftState = TSet<TShiftStateItem>;

QMX_ENUM_NAMES(TAlign, "alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient")

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
QMX_ENUM_NAMES(TAlignment, "taLeftJustify", "taRightJustify", "taCenter")

// Cursors, with their stored identifiers.
using TCursor = int;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;
const TIntegerType& CursorPropertyType();

// Virtual key codes of the keyboard events.
namespace vk {
inline constexpr uint16_t Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11, Menu = 0x12,
                          Escape = 0x1B, Space = 0x20, Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24, Left = 0x25,
                          Up = 0x26, Right = 0x27, Down = 0x28, Insert = 0x2D, Delete = 0x2E, F1 = 0x70, F2 = 0x71,
                          F3 = 0x72, F4 = 0x73, F5 = 0x74, F6 = 0x75, F7 = 0x76, F8 = 0x77, F9 = 0x78, F10 = 0x79,
                          F11 = 0x7A, F12 = 0x7B, Add = 0x6B, Subtract = 0x6D, Numpad0 = 0x60, Numpad9 = 0x69;
}  // namespace vk

using TNotifyEvent = TEvent<void(TObject&)>;
using TMouseEvent = TEvent<void(TObject&, TMouseButton, TShiftState, int, int)>;
using TMouseMoveEvent = TEvent<void(TObject&, TShiftState, int, int)>;
using TKeyEvent = TEvent<void(TObject&, uint16_t&, TShiftState)>;
using TKeyPressEvent = TEvent<void(TObject&, char&)>;
using TPaintEvent = TNotifyEvent;
// The wheel: delta in multiples of 120 per notch (positive away from the
// operator), the position in screen coordinates; a handler sets handled.
using TMouseWheelEvent = TEvent<void(TObject&, TShiftState, int wheelDelta, TPoint mousePos, bool& handled)>;
using TMouseWheelUpDownEvent = TEvent<void(TObject&, TShiftState, TPoint mousePos, bool& handled)>;
inline constexpr int WHEEL_DELTA = 120;

// Dragging between the controls of one window: where the pointer is with
// respect to the control asked (it came over it, moves over it, left it or
// the drag ends on it).
enum TDragState : uint8_t { dsDragEnter, dsDragLeave, dsDragMove };
QMX_ENUM_NAMES(TDragState, "dsDragEnter", "dsDragLeave", "dsDragMove")
// (control under the pointer, control dragged, client x, y, state, accept).
using TDragOverEvent = TEvent<void(TObject& sender, TObject& source, int x, int y, TDragState state, bool& accept)>;
// (control dropped on, control dragged, client x, y).
using TDragDropEvent = TEvent<void(TObject& sender, TObject& source, int x, int y)>;
// (control dragged, control dropped on or nullptr, its client x, y).
using TEndDragEvent = TEvent<void(TObject& sender, TObject* target, int x, int y)>;
// Pixels the pointer moves with the button down before a drag that was not
// started at once begins.
inline constexpr int kDefaultDragThreshold = 5;

class TControl : public TComponent {
    QMX_DECLARE_CLASS(TControl)
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    // ---- parent and bounds ----
    TWinControl* GetParent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;

    int GetLeft() const { return layout_.Bounds.Left; }
    int GetTop() const { return layout_.Bounds.Top; }
    int GetWidth() const { return layout_.Bounds.Width; }
    int GetHeight() const { return layout_.Bounds.Height; }
    void SetLeft(int v) { SetBounds(v, GetTop(), GetWidth(), GetHeight()); }
    void SetTop(int v) { SetBounds(GetLeft(), v, GetWidth(), GetHeight()); }
    void SetWidth(int v) { SetBounds(GetLeft(), GetTop(), v, GetHeight()); }
    void SetHeight(int v) { SetBounds(GetLeft(), GetTop(), GetWidth(), v); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const;
    // Client area: the control's own size unless a class has borders.
    virtual int ClientWidth() const { return GetWidth(); }
    virtual int ClientHeight() const { return GetHeight(); }
    void SetClientWidth(int v);
    void SetClientHeight(int v);
    TRect ClientRect() const { return TRect{0, 0, ClientWidth(), ClientHeight()}; }
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;

    TAlign GetAlign() const { return layout_.Align; }
    void SetAlign(TAlign align);
    TAnchors GetAnchors() const { return layout_.Anchors; }
    void SetAnchors(TAnchors anchors);

    // ---- appearance ----
    bool GetVisible() const { return layout_.Visible; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and every parent up to the form visible too.
    bool Showing() const;
    bool GetEnabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    // Caption and Text are one string (what a class shows).
    std::string GetText() const { return GetTextValue(); }
    void SetText(const std::string& text) { SetTextValue(text); }
    std::string GetCaption() const { return GetTextValue(); }
    void SetCaption(const std::string& text) { SetTextValue(text); }
    TColor GetColor() const { return color_; }
    void SetColor(TColor color);
    bool ParentColor = false;
    TFont& Font() const { return *font_; }
    void SetFont(TFont* font);
    std::string GetHint() const { return hint_; }
    void SetHint(const std::string& hint);
    bool GetShowHint() const { return showHint_; }
    void SetShowHint(bool v);
    TCursor GetCursor() const { return cursor_; }
    void SetCursor(TCursor cursor);
    TPopupMenu* GetPopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu);

    virtual void Invalidate();
    virtual void Repaint();
    void Update();
    void BringToFront();
    void SendToBack();

    // ---- events (sender first) ----
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnResize;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TNotifyEvent OnStartDrag;
    TEndDragEvent OnEndDrag;

    // ---- dragging ----
    // Called while the left button is down on this control (from a mouse-down
    // handler): the control is dragged at once, or when the pointer has
    // moved more than threshold pixels (negative: kDefaultDragThreshold)
    // from where the button went down. While it is dragged the pointer's
    // moves go to the drag (not to the control's mouse events): the control
    // under the pointer, within the same window, is asked by DragOver
    // whether it takes the control. Releasing the button asks it a last
    // time (dsDragLeave); when it accepts, its DragDrop runs. Either way
    // the dragged control's DoEndDrag closes the drag (target nullptr when
    // nothing took it). Esc cancels; a release before the drag began
    // cancels too and is reported as the control's mouse-up.
    void BeginDrag(bool immediate, int threshold = -1);
    // A drag is begun (pending or under way).
    bool Dragging() const;
    // Ends the drag from code: drop on the control under the pointer when
    // drop and it accepts, else cancel.
    void EndDrag(bool drop);
    // The control is asked while something is dragged over it. Default:
    // accept := false, then, with OnDragOver, accept := true and the event
    // decides.
    virtual void DragOver(TObject& source, int x, int y, TDragState state, bool& accept);
    // Something was dropped on the control: OnDragDrop.
    virtual void DragDrop(TObject& source, int x, int y);
    // The drag of this control began: OnStartDrag.
    virtual void DoStartDrag();
    // The drag of this control ended: OnEndDrag.
    virtual void DoEndDrag(TObject* target, int x, int y);

    // ---- input: what the peer reports, and what tests do as the operator ----
    // A click: runs OnClick (classes with state change it first). The peer
    // clicks a control when the left button went down on it and comes up
    // over it (before the mouse-up handlers hear the release); a button
    // let go elsewhere, the other buttons, a drag under way and the press
    // of a double click do not click. Classes that make their click from
    // their own handling (buttons, lists, a radio group's choices) turn
    // ClickEvents off.
    virtual void Click();
    virtual void DblClick();
    virtual void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void DoMouseMove(TShiftState shift, int x, int y);
    // The mouse came over the control / left it.
    virtual void MouseEnter();
    virtual void MouseLeave();
    // One wheel turn over this control: OnMouseWheel first; when that leaves
    // it unhandled, DoMouseWheelDown (delta < 0) or DoMouseWheelUp (delta >
    // 0). Answers whether the turn was handled.
    virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);
    virtual bool DoMouseWheelDown(TShiftState shift, TPoint mousePos);
    virtual bool DoMouseWheelUp(TShiftState shift, TPoint mousePos);
    // What the peer reports: the turn goes to this control, then up the
    // parents to the form until one handles it. Answers whether one did.
    bool MouseWheelHandler(TShiftState shift, int wheelDelta, TPoint mousePos);
    // The context-menu request (right button, menu key): shows PopupMenu at
    // the screen position, when there is one.
    void DoContextPopup(int screenX, int screenY);
    // The size changed (after the children were aligned).
    virtual void Resize();

    // ---- the widget peer ----
    QWidget* Widget() const { return widget_; }
    // What the peer shows (for checks without the runtime's headers).
    TRect PeerBoundsRect() const;
    bool PeerVisible() const;  // visible within its parent's peer

    // The alignment state (for the parent's layout).
    TLayoutControl& LayoutState() { return layout_; }
    int CreationOrder() const { return layout_.CreationOrder; }

protected:
    bool ClickEvents = true;
    // Gives the control its peer (owned by the control; made a child of the
    // parent's peer). Called once from the constructor of a concrete class.
    void AttachWidget(QWidget* widget);
    virtual std::string GetTextValue() const { return text_; }
    // Stores the text and shows it (TextChanged).
    virtual void SetTextValue(const std::string& text);
    // The text changed: show it on the peer (default: nothing).
    virtual void TextChanged() {}
    // Colour and font changed: apply to the peer.
    virtual void ApplyColorAndFont();
    virtual void EnabledChanged() {}
    // Bounds changed (after SetBounds or alignment).
    virtual void BoundsChanged();
    void Loaded() override;

    std::string text_;

private:
    friend class TWinControl;
    friend struct TDragAccess;
    friend struct TClickAccess;
    void ApplyGeometry();
    void ParentBoundsChanged();

    TWinControl* parent_ = nullptr;
    QWidget* widget_ = nullptr;
    TLayoutControl layout_;
    bool enabled_ = true;
    TColor color_;
    std::unique_ptr<TFont> font_;
    std::string hint_;
    bool showHint_ = false;
    TCursor cursor_ = crDefault;
    TPopupMenu* popupMenu_ = nullptr;
    // Screen point of the last press on the peer; the drag begun, if any.
    TPoint pressPoint_{0, 0};
    // The left button went down on the peer and has not come up since.
    bool clicked_ = false;
    std::unique_ptr<TControlDragInfo> drag_;
};

// Border of forms; controls with an optional border take bsNone or bsSingle.
enum TFormBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
QMX_ENUM_NAMES(TFormBorderStyle, "bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin")
using TBorderStyle = TFormBorderStyle;

class TWinControl : public TControl {
    QMX_DECLARE_CLASS(TWinControl)
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    // ---- children ----
    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const { return controls_.at(static_cast<size_t>(index)); }
    // Windowed children in tab order.
    std::vector<TWinControl*> TabList() const;
    bool ContainsControl(const TControl* control) const;
    // Places the aligned and anchored children (also run on every resize).
    void Realign();
    void DisableAlign() { ++alignDisabled_; }
    void EnableAlign();

    int GetTabOrder() const;
    void SetTabOrder(int order);
    bool TabStop = false;

    // ---- window shape ----
    // The window shows only inside the region (client coordinates), as a
    // rounded panel does; nullptr: the whole rectangle again.
    void SetWindowRegion(const TRegion* region);
    bool HasWindowRegion() const { return windowRegion_ != nullptr; }
    // Whether the region lets the client point through (true without one).
    bool WindowRegionContains(int x, int y) const;

    // ---- focus and keys ----
    bool CanFocus() const;
    void SetFocus();
    bool Focused() const;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

    // Key input as the peer reports it; a form with KeyPreview sees it
    // first. Key 0 after a handler means the key was taken.
    virtual void DoKeyDown(uint16_t& key, TShiftState shift);
    virtual void DoKeyUp(uint16_t& key, TShiftState shift);
    virtual void DoKeyPress(char& key);
    // Enter or Esc that this control does not want goes to its window,
    // whose focused, default or cancel button answers it before the key
    // handlers (the form's preview included) see the key; a memo keeps
    // Enter for its lines. DialogKey is what the peer runs first: true when
    // a button of the window took the key.
    virtual bool WantsDialogKey(uint16_t key) const;
    bool DialogKey(uint16_t key, TShiftState shift);
    virtual void DoEnter();
    virtual void DoExit();

    // A windowed control sets its children's anchors against its client size.
    void BoundsChanged() override;

protected:
    // Where children's peers go (a page's or a scroll box's inner widget).
    virtual QWidget* ClientWidget() const;
    // The rectangle aligned children share (default: the client rect).
    virtual TRect AlignRect() const { return ClientRect(); }

private:
    friend class TControl;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    std::vector<TControl*> controls_;
    std::unique_ptr<TRegion> windowRegion_;
    int alignDisabled_ = 0;
    bool aligning_ = false;
    int nextCreation_ = 0;
};

// A windowed control that paints itself on its Canvas.
//
// The control keeps a window image of its client size: a paint request of
// the peer after Invalidate, Repaint or a change of size, colour, font,
// enabled state or focus runs Paint on that image, and the peer then shows
// (blits) the image; any other paint request of the peer (an exposure) only
// blits. WindowCanvas draws on the image at any time; what it draws outside
// Paint is shown at once by an update of the peer and stays until the next
// Paint. With Color clNone the image starts transparent on every Paint, so
// the parent shows wherever Paint draws nothing.
class TCustomControl : public TWinControl {
    QMX_DECLARE_CLASS(TCustomControl)
public:
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;
    // Valid while painting (inside Paint).
    TCanvas& Canvas() const;
    // The canvas of the window image, valid at any time (while painting it
    // is Canvas()). Its OnChange belongs to the control (it shows drawing
    // made outside Paint).
    TCanvas& WindowCanvas();
    // Draws the control (the default fills with Color).
    virtual void Paint();
    // Paints onto the given canvas as the peer would (tests, printing).
    void PaintTo(TCanvas& canvas);

    void Invalidate() override;
    void Repaint() override;
    // For checks: how often Paint ran for the peer, and how often the peer
    // showed the window image.
    int PeerPaintCount() const { return peerPaints_; }
    int PeerBlitCount() const { return peerBlits_; }
    // For checks: whether the window image was made (it is made on first
    // use of WindowCanvas or the first paint, at the control's size).
    bool WindowImageMade() const { return image_ != nullptr; }
    // The colour of a pixel of the window image (CLR_INVALID outside).
    TColor WindowImagePixel(int x, int y);

    void BoundsChanged() override;
    void DoEnter() override;
    void DoExit() override;

protected:
    void ApplyColorAndFont() override;
    void EnabledChanged() override;

private:
    friend struct TPaintAccess;
    struct TWindowImage;
    TWindowImage& Image();
    TCanvas* canvas_ = nullptr;
    std::unique_ptr<TWindowImage> image_;
    bool imageStale_ = true;
    int peerPaints_ = 0;
    int peerBlits_ = 0;
};

// A non-windowed control that paints itself on its parent.
class TGraphicControl : public TControl {
    QMX_DECLARE_CLASS(TGraphicControl)
public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;
    TCanvas& Canvas() const;
    virtual void Paint() {}
    void PaintTo(TCanvas& canvas);

private:
    friend struct TPaintAccess;
    TCanvas* canvas_ = nullptr;
};

// A window that a button with a modal result closes (forms implement it).
class IModalResultTarget {
public:
    virtual ~IModalResultTarget() = default;
    virtual void SetModalResult(int result) = 0;
};
// The modal-result target of the control's top-level parent (nullptr: none).
IModalResultTarget* ModalResultTargetOf(TControl& control);

// A window that sees the keys of its controls before they do (a form with
// KeyPreview, and its menu's shortcuts). A key set to 0 goes no further.
class IKeyPreviewTarget {
public:
    virtual ~IKeyPreviewTarget() = default;
    virtual void PreviewKeyDown(TWinControl& control, uint16_t& key, TShiftState shift) = 0;
    virtual void PreviewKeyUp(TWinControl& control, uint16_t& key, TShiftState shift) = 0;
    virtual void PreviewKeyPress(TWinControl& control, char& key) = 0;
    // Enter or Esc (no shift keys) that the focused control left: Enter
    // clicks the focused button, or else the default button; Esc the cancel
    // button. True when a button was clicked.
    virtual bool DialogKey(TWinControl& focused, uint16_t key, TShiftState shift) = 0;
};

// Creates a named control of class C owned by owner, on parent, at the
// given bounds: how windows build their controls in code.
template <class C>
C* MakeControl(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width, int height) {
    auto* c = new C(owner);
    c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    return c;
}

// Turns a GUI runtime key into a virtual key code (0 when it has none).
// keypad: the key came from the numeric keypad, whose digits have codes of
// their own (vk::Numpad0..vk::Numpad9), apart from the main row's '0'..'9'.
uint16_t VirtualKeyFromRuntimeKey(int runtimeKey, bool keypad = false);

}  // namespace qmx
