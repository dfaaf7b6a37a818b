/*
 * Builds Qt events from the callers' buttons, keys and coordinates and delivers them straight to
 * the widget behind a control. PeerOf resolves that widget; the mouse functions then translate
 * button and shift state and meet in SendMouse. Delivery goes through QApplication::sendEvent,
 * which is synchronous: the handlers have run when a call returns, and the events can live on the
 * stack. GrabPixel goes the other way and reads back what the window paints.
 */
#include "platform/controls/test_input.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QWheelEvent>
#include <QWidget>

#include "platform/controls/qt_controls_p.h"
#include "platform/rtl/sysutils.h"

namespace qmx::test_input {

// Shared with test_window_input.cpp.
QWidget& PeerOf(TControl& control) {
    QWidget* w = control.Widget();
    // Throwing here lets the callers use the reference without a null test of their own.
    if (!w) throw EInvalidOperation("The control has no peer");
    return *w;
}

namespace {

Qt::MouseButton RuntimeButton(TMouseButton button) {
    switch (button) {
        case mbRight: return Qt::RightButton;
        case mbMiddle: return Qt::MiddleButton;
        default: return Qt::LeftButton;
    }
}

// Takes just the keys from the set; HeldButtons reads the mouse buttons from the same set.
// {ssShift, ssLeft} thus gives ShiftModifier here and LeftButton there.
Qt::KeyboardModifiers RuntimeModifiers(TShiftState shift) {
    Qt::KeyboardModifiers m;
    if (shift.Contains(ssShift)) m |= Qt::ShiftModifier;
    if (shift.Contains(ssCtrl)) m |= Qt::ControlModifier;
    if (shift.Contains(ssAlt)) m |= Qt::AltModifier;
    return m;
}

Qt::MouseButtons HeldButtons(TShiftState shift) {
    Qt::MouseButtons b;
    if (shift.Contains(ssLeft)) b |= Qt::LeftButton;
    if (shift.Contains(ssRight)) b |= Qt::RightButton;
    if (shift.Contains(ssMiddle)) b |= Qt::MiddleButton;
    return b;
}

// held is the button state after the event, as Qt expects: a press includes its own button, a
// release leaves it out. Callers work that out before they come here.
void SendMouse(TControl& control, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, TShiftState shift,
               int x, int y) {
    QWidget& w = PeerOf(control);
    const QPointF local(x, y);
    // Handlers that follow a drag by screen position read this one, so it has to agree with the
    // local point.
    const QPointF global = w.mapToGlobal(local);
    QMouseEvent e(type, local, local, global, button, held, RuntimeModifiers(shift));
    QApplication::sendEvent(&w, &e);
}

// Ranges are tried first and map by offset: 'C' becomes Qt::Key_A + 2, which is Qt::Key_C. Keypad
// digits share the codes of the top-row digits, so a caller that must tell them apart adds the
// keypad modifier, as SendKey does.
int RuntimeKey(uint16_t key) {
    if (key >= 'A' && key <= 'Z') return Qt::Key_A + (key - 'A');
    if (key >= '0' && key <= '9') return Qt::Key_0 + (key - '0');
    if (key >= vk::Numpad0 && key <= vk::Numpad9) return Qt::Key_0 + (key - vk::Numpad0);
    if (key >= vk::F1 && key <= vk::F12) return Qt::Key_F1 + (key - vk::F1);
    switch (key) {
        case vk::Back: return Qt::Key_Backspace;
        case vk::Tab: return Qt::Key_Tab;
        case vk::Return: return Qt::Key_Return;
        case vk::Shift: return Qt::Key_Shift;
        case vk::Control: return Qt::Key_Control;
        case vk::Menu: return Qt::Key_Alt;
        case vk::Escape: return Qt::Key_Escape;
        case vk::Space: return Qt::Key_Space;
        case vk::Prior: return Qt::Key_PageUp;
        case vk::Next: return Qt::Key_PageDown;
        case vk::End: return Qt::Key_End;
        case vk::Home: return Qt::Key_Home;
        case vk::Left: return Qt::Key_Left;
        case vk::Up: return Qt::Key_Up;
        case vk::Right: return Qt::Key_Right;
        case vk::Down: return Qt::Key_Down;
        case vk::Insert: return Qt::Key_Insert;
        case vk::Delete: return Qt::Key_Delete;
        case vk::Add: return Qt::Key_Plus;
        case vk::Subtract: return Qt::Key_Minus;
        // A code outside the table is still delivered, as an unknown key, together with any text
        // the caller gave.
        default: return Qt::Key_unknown;
    }
}

}  // namespace

// For test_window_input.cpp.
int RuntimeKeyCode(uint16_t key) { return RuntimeKey(key); }

void SendMouseDown(TControl& control, TMouseButton button, TShiftState shift, int x, int y) {
    const Qt::MouseButton b = RuntimeButton(button);
    // The pressed button is added here, so shift need only name the others: mbLeft with {ssRight}
    // is sent with both held.
    SendMouse(control, QEvent::MouseButtonPress, b, HeldButtons(shift) | b, shift, x, y);
}

void SendMouseMove(TControl& control, TMouseButton button, TShiftState shift, int x, int y) {
    (void)button;  // a move names no button; the held ones come with shift
    SendMouse(control, QEvent::MouseMove, Qt::NoButton, HeldButtons(shift), shift, x, y);
}

void SendMouseUp(TControl& control, TMouseButton button, TShiftState shift, int x, int y) {
    const Qt::MouseButton b = RuntimeButton(button);
    // Clears the released button even if the caller left it in shift; mbLeft with {ssLeft,
    // ssRight} is sent with the right one held.
    SendMouse(control, QEvent::MouseButtonRelease, b, HeldButtons(shift) & ~Qt::MouseButtons(b), shift, x, y);
}

void SendMouseMoveOver(TControl& holder, TControl& over, TShiftState shift, int x, int y) {
    const QPoint global = PeerOf(over).mapToGlobal(QPoint(x, y));
    // Going through screen coordinates works whatever parents the two controls have. With holder
    // at screen (100, 80) and over at (300, 100), point (5, 5) is (305, 105) on screen and (205,
    // 25) in holder. The result may be negative or beyond holder's size, as in a real drag.
    const QPoint local = PeerOf(holder).mapFromGlobal(global);
    SendMouse(holder, QEvent::MouseMove, Qt::NoButton, HeldButtons(shift), shift, local.x(), local.y());
}

void SendMouseUpOver(TControl& holder, TMouseButton button, TControl& over, TShiftState shift, int x, int y) {
    const QPoint global = PeerOf(over).mapToGlobal(QPoint(x, y));
    const QPoint local = PeerOf(holder).mapFromGlobal(global);
    const Qt::MouseButton b = RuntimeButton(button);
    // The release goes to holder, not to the control under the pointer, because Qt keeps sending
    // the mouse to the widget that took the press.
    SendMouse(holder, QEvent::MouseButtonRelease, b, HeldButtons(shift) & ~Qt::MouseButtons(b), shift, local.x(),
              local.y());
}

void SendRightClick(TControl& control, int x, int y) {
    SendMouseDown(control, mbRight, {}, x, y);
    QWidget& w = PeerOf(control);
    const QPoint local(x, y);
    // A press given to sendEvent does not make Qt raise the context-menu request, so it is sent
    // explicitly. If a handler runs a menu modally, the release below waits until that menu
    // closes.
    QContextMenuEvent e(QContextMenuEvent::Mouse, local, w.mapToGlobal(local));
    QApplication::sendEvent(&w, &e);
    SendMouseUp(control, mbRight, {}, x, y);
}

// Sends the double-click event alone; a test that needs the first click or the final release sends
// those itself.
void SendDoubleClick(TControl& control, TMouseButton button, TShiftState shift, int x, int y) {
    const Qt::MouseButton b = RuntimeButton(button);
    SendMouse(control, QEvent::MouseButtonDblClick, b, HeldButtons(shift) | b, shift, x, y);
}

void SendWheel(TControl& control, int delta, TShiftState shift, int x, int y) {
    // The runtime hands an ignored wheel turn on to the parent widget only
    // for events from the window system; a synthetic one goes the same way
    // here, widget by widget up to the window.
    QWidget* w = &PeerOf(control);
    QPointF local(x, y);
    const QPointF global = w->mapToGlobal(local);
    while (w) {
        // Each level gets a new event, so one widget's ignore does not carry over to the next. The
        // delta is vertical.
        QWheelEvent e(local, global, QPoint(), QPoint(0, delta), HeldButtons(shift), RuntimeModifiers(shift),
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
        // The window test stops the climb at a dialog, whose parentWidget may be its owner window.
        if (e.isAccepted() || w->isWindow()) return;
        // Only the local point changes on the way up; the screen point stays. In a child placed at
        // (10, 20), point (3, 4) becomes (13, 24) for the parent.
        local = w->mapToParent(local);
        w = w->parentWidget();
    }
}

void SendKey(TWinControl& control, uint16_t key, TShiftState shift, char text) {
    QWidget& w = PeerOf(control);
    const QString t = text ? QString(QChar(text)) : QString();
    Qt::KeyboardModifiers modifiers = RuntimeModifiers(shift);
    // Marks the digit as coming from the keypad, since RuntimeKey returns the same code for both
    // rows.
    if (key >= vk::Numpad0 && key <= vk::Numpad9) modifiers |= Qt::KeypadModifier;
    QKeyEvent press(QEvent::KeyPress, RuntimeKey(key), modifiers, t);
    QApplication::sendEvent(&w, &press);
    QKeyEvent release(QEvent::KeyRelease, RuntimeKey(key), modifiers, t);
    QApplication::sendEvent(&w, &release);
}

void SendCloseRequest(TControl& control) {
    QCloseEvent e;
    // The request concerns the top-level window, whichever control inside it was named. Sending
    // the event just asks: unlike QWidget::close(), it does not hide the window by itself.
    QApplication::sendEvent(PeerOf(control).window(), &e);
}

void SendEnter(TControl& control, int x, int y) {
    QWidget& w = PeerOf(control);
    const QPointF local(x, y);
    QEnterEvent e(local, local, w.mapToGlobal(local));
    QApplication::sendEvent(&w, &e);
}

void SendLeave(TControl& control) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(&PeerOf(control), &e);
}

// repaint() paints before it returns, where update() would wait for the event loop.
void SendExpose(TControl& control) { PeerOf(control).repaint(); }

void ProcessEvents() { QApplication::processEvents(); }

TColor GrabPixel(TControl& of, int x, int y) {
    QWidget& w = PeerOf(of);
    QWidget* top = w.window();
    const QPoint at = w.mapTo(top, QPoint(x, y));
    // Renders the whole window rather than the one widget, so overlapping siblings and clipped
    // areas count in the pixel.
    const QImage image = top->grab().toImage();
    // A point outside the rendered window has no pixel to read and yields CLR_INVALID.
    if (!image.rect().contains(at)) return CLR_INVALID;
    const QRgb p = image.pixel(at);
    // TColor keeps red in the low byte, the reverse of QRgb: red 0x12, green 0x34, blue 0x56 gives
    // 0x563412.
    return static_cast<TColor>(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
}

}  // namespace qmx::test_input
