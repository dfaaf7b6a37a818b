/*
 * Feeds clicks and keys in at the native window, through Qt's own entry points, so that Qt picks
 * the receiving widget as it does for real input. The control given to SendWindowKey therefore
 * only selects the window; the key goes where the focus is. Both need a window that has a native
 * handle, and both run the event loop before returning. Close requests go to the top-level widget
 * directly, after a check for a modal window.
 */
#include "platform/controls/test_window_input.h"

#include <QApplication>
#include <QCloseEvent>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include "platform/rtl/sysutils.h"

// The runtime's entries for input from the window system (exported by its
// GUI library for test tools).
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);
QT_END_NAMESPACE

namespace qmx::test_input {

// Shared with test_input.cpp.
int RuntimeKeyCode(uint16_t key);
QWidget& PeerOf(TControl& control);

namespace {

// The handle belongs to the top-level widget and is null until its native window has been created.
QWindow& WindowOf(QWidget& w) {
    QWindow* window = w.window()->windowHandle();
    if (!window) throw EInvalidOperation("The control's window is not shown");
    return *window;
}

}  // namespace

void SendWindowClick(TControl& control, int x, int y) {
    QWidget& w = PeerOf(control);
    QWindow& window = WindowOf(w);
    // The event is addressed to the window, so the point is moved into its coordinates: (5, 5) in
    // a control at (40, 30) becomes (45, 35).
    const QPointF local = w.mapTo(w.window(), QPoint(x, y));
    const QPointF global = w.mapToGlobal(QPoint(x, y));
    // Clicks two seconds apart on the window's own time line.
    const int at = window.property("qmxTestClickTime").toInt() + 2000;
    // Kept on the window so it outlasts the call. An unset property reads as 0, so the first click
    // is at 2000 and the next at 4000, too far apart for Qt to join them into a double click.
    window.setProperty("qmxTestClickTime", at);
    qt_handleMouseEvent(&window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, {}, at);
    // The state is what remains held after the release, hence no button.
    qt_handleMouseEvent(&window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, {}, at + 10);
    QApplication::processEvents();
}

void SendWindowKey(TControl& control, uint16_t key, TShiftState shift, char text) {
    QWindow& window = WindowOf(PeerOf(control));
    Qt::KeyboardModifiers modifiers;
    if (shift.Contains(ssShift)) modifiers |= Qt::ShiftModifier;
    if (shift.Contains(ssCtrl)) modifiers |= Qt::ControlModifier;
    if (shift.Contains(ssAlt)) modifiers |= Qt::AltModifier;
    const QString t = text ? QString(QChar(text)) : QString();
    qt_handleKeyEvent(&window, QEvent::KeyPress, RuntimeKeyCode(key), modifiers, t, false, 1);
    qt_handleKeyEvent(&window, QEvent::KeyRelease, RuntimeKeyCode(key), modifiers, t, false, 1);
    QApplication::processEvents();
}

// True means the request was delivered, not that the window closed; a handler may have refused.
// The active modal window can itself be asked to close, while other windows get false and no
// event.
bool SendWindowCloseRequest(TControl& control) {
    QWidget* window = PeerOf(control).window();
    // A window under a modal one is blocked: the runtime drops the window
    // system's close events for it.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window) return false;
    QCloseEvent e;
    QApplication::sendEvent(window, &e);
    QApplication::processEvents();
    return true;
}

}  // namespace qmx::test_input
