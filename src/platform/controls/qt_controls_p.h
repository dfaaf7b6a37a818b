// Private to the platform: the widget peers of the controls. A peer is a
// runtime widget class wrapped by TPeer, which reports mouse, key, focus,
// resize and paint events to its control. Never included outside
// src/platform.
#pragma once

#include <QApplication>
#include <QColor>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

#include <exception>

#include "platform/controls/controls.h"

namespace qmx {

// Painting a control's canvas on its peer (custom and graphic controls).
struct TPaintAccess {
    static void PaintOn(TCustomControl& control, QWidget& widget);
    static void PaintOn(TGraphicControl& control, QWidget& widget);
};

TShiftState ShiftFromRuntime(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons = Qt::NoButton);
TMouseButton MouseButtonFromRuntime(Qt::MouseButton button);
QColor ToQColor(TColor color);
Qt::CursorShape ToCursorShape(TCursor cursor);
// An exception escaped an event handler of the control: it goes to the
// control's application, or for a control no owner ties to one to the
// application of the program's windows, so that the operator sees it in a
// message box; to the standard error only when no window has an
// application. Never into the runtime's event loop.
void ReportEventException(const TComponent* component, std::exception_ptr error) noexcept;
template <class F>
void GuardEvent(const TComponent* component, F&& fn) noexcept {
    try {
        fn();
    } catch (...) {
        ReportEventException(component, std::current_exception());
    }
}

// The drag machinery (controls.h, BeginDrag) as the peers feed it, in
// screen coordinates. Moved and Released answer whether the drag took the
// event (the control then does not hear it); Escape whether it cancelled
// a drag.
struct TControlDragInfo {
    bool Started = false;
    int Threshold = kDefaultDragThreshold;
    QPoint Start;
    QPoint Last;
    // The peer of the control under the pointer (gone when it was freed).
    QPointer<QWidget> Target;
    bool Accepted = false;
    bool CursorSet = false;
};
struct TDragAccess {
    static void Pressed(TControl& control, QPoint global);
    static bool Moved(TControl& control, QPoint global);
    static bool Released(TControl& control, QPoint global);
    static bool Escape(TControl& control);
    // The dragged control goes: the drag's cursor goes with it.
    static void Abandon(TControlDragInfo& drag);
};

// The operator's click as the peers feed it (controls.h, Click): a press
// of the left button arms it unless it is a double click's; the release
// disarms it and answers whether it clicks (the left button, armed, over
// the peer, a control with ClickEvents).
struct TClickAccess {
    static void Pressed(TControl& control, const QMouseEvent& e);
    static bool Released(TControl& control, const QMouseEvent& e, const QWidget& peer);
};

// The control a peer shows (nullptr for other widgets).
TControl* ControlOfWidget(const QWidget* widget);
class TPeerLink;

// How a peer treats the runtime's own handling of an event.
enum TPeerFlags : unsigned {
    pfNone = 0,
    pfPaintsCanvas = 1,  // paint through the control's Paint
    pfOwnMouse = 2,  // the widget handles the mouse itself (buttons, edits); still reported
    pfOwnKeys = 4,  // the widget handles keys itself after the control saw them
};

// What every peer has, whatever its widget class.
class TPeerLink {
public:
    TPeerLink(TControl* control, unsigned flags) : control_(control), flags_(flags) {}
    virtual ~TPeerLink() = default;
    TControl* Control() const { return control_; }
    // The control is going away: stop reporting.
    void Detach() { control_ = nullptr; }

protected:
    TControl* control_;
    unsigned flags_;
};

template <class W>
class TPeer : public W, public TPeerLink {
public:
    template <class... A>
    explicit TPeer(TControl* control, unsigned flags, A&&... args)
        : W(std::forward<A>(args)...), TPeerLink(control, flags) {
        this->setProperty("qmxControl", QVariant::fromValue(static_cast<void*>(control)));
        // A control that paints itself hears bare pointer moves too (the
        // toolkit sends them only while a button is down unless asked): a
        // chart's measuring cross, the item under the pointer on a picture.
        if (flags & pfPaintsCanvas) this->setMouseTracking(true);
    }

protected:
    // The press, the release and the double click belong to the control
    // under the pointer: taken here, they do not go on to the parent's
    // peer (which would hear, and click, as well).
    void mousePressEvent(QMouseEvent* e) override {
        if (control_) {
            TDragAccess::Pressed(*control_, e->globalPosition().toPoint());
            TClickAccess::Pressed(*control_, *e);
        }
        W::mousePressEvent(e);
        if (!control_) return;
        e->accept();
        GuardEvent(control_, [&] {
            control_->DoMouseDown(MouseButtonFromRuntime(e->button()), ShiftFromRuntime(e->modifiers(), e->buttons()),
                                  e->position().toPoint().x(), e->position().toPoint().y());
        });
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        W::mouseReleaseEvent(e);
        if (!control_) return;
        e->accept();
        const bool click = TClickAccess::Released(*control_, *e, *this);
        if (control_->Dragging()) {
            bool taken = false;
            GuardEvent(control_, [&] { taken = TDragAccess::Released(*control_, e->globalPosition().toPoint()); });
            if (taken) return;
        }
        if (click) GuardEvent(control_, [&] { control_->Click(); });
        if (control_)
            GuardEvent(control_, [&] {
                control_->DoMouseUp(MouseButtonFromRuntime(e->button()), ShiftFromRuntime(e->modifiers(), e->buttons()),
                                    e->position().toPoint().x(), e->position().toPoint().y());
            });
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // While the control is dragged the moves belong to the drag: neither
        // the widget (a list would select rows) nor the control hears them.
        if (control_ && control_->Dragging()) {
            bool taken = false;
            GuardEvent(control_, [&] { taken = TDragAccess::Moved(*control_, e->globalPosition().toPoint()); });
            if (taken) {
                e->accept();
                return;
            }
        }
        W::mouseMoveEvent(e);
        if (control_)
            GuardEvent(control_, [&] {
                control_->DoMouseMove(ShiftFromRuntime(e->modifiers(), e->buttons()), e->position().toPoint().x(),
                                      e->position().toPoint().y());
            });
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        W::mouseDoubleClickEvent(e);
        if (!control_) return;
        e->accept();
        GuardEvent(control_, [&] { control_->DblClick(); });
    }
    void enterEvent(QEnterEvent* e) override {
        W::enterEvent(e);
        if (control_) GuardEvent(control_, [&] { control_->MouseEnter(); });
    }
    void leaveEvent(QEvent* e) override {
        W::leaveEvent(e);
        if (control_) GuardEvent(control_, [&] { control_->MouseLeave(); });
    }
    // The turn goes to the control; unhandled, the widget's own handling
    // runs, and what that leaves ignored the runtime hands to the parent's
    // peer, and so on up to the form.
    void wheelEvent(QWheelEvent* e) override {
        if (control_) {
            bool handled = false;
            const QPoint angle = e->angleDelta();
            const int delta = angle.y() != 0 ? angle.y() : angle.x();
            const QPoint at = e->globalPosition().toPoint();
            GuardEvent(control_, [&] {
                handled = control_->DoMouseWheel(ShiftFromRuntime(e->modifiers(), e->buttons()), delta,
                                                 TPoint{at.x(), at.y()});
            });
            if (handled) {
                e->accept();
                return;
            }
        }
        W::wheelEvent(e);
    }
    void contextMenuEvent(QContextMenuEvent* e) override {
        if (control_ && control_->GetPopupMenu()) {
            GuardEvent(control_, [&] { control_->DoContextPopup(e->globalPos().x(), e->globalPos().y()); });
            e->accept();
            return;
        }
        W::contextMenuEvent(e);
    }
    // A key the focused control did not take climbs to its parents' widgets;
    // that control (and its form's preview) saw it already, and a parent
    // control never gets another's keys.
    bool KeyOfAnotherControl() const {
        const QWidget* w = QApplication::focusWidget();
        while (w && !ControlOfWidget(w)) w = w->parentWidget();
        return w && ControlOfWidget(w) != control_ && this->isAncestorOf(w);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (control_ && e->key() == Qt::Key_Escape && control_->Dragging()) {
            GuardEvent(control_, [&] { TDragAccess::Escape(*control_); });
            e->accept();
            return;
        }
        auto* win = dynamic_cast<TWinControl*>(control_);
        if (!win) {
            W::keyPressEvent(e);
            return;
        }
        if (KeyOfAnotherControl()) {
            e->ignore();
            return;
        }
        uint16_t key = VirtualKeyFromRuntimeKey(e->key(), e->modifiers().testFlag(Qt::KeypadModifier));
        const TShiftState shift = ShiftFromRuntime(e->modifiers());
        if (key != 0) {
            // Enter and Esc that the control does not want go to its
            // window's buttons first; a button that takes them ends the key.
            bool taken = false;
            GuardEvent(control_, [&] { taken = win->DialogKey(key, shift); });
            if (taken) {
                e->accept();
                return;
            }
            GuardEvent(control_, [&] { win->DoKeyDown(key, shift); });
            if (key == 0) {
                e->accept();
                return;
            }
        }
        const QString text = e->text();
        if (text.size() == 1 && text.at(0).unicode() < 0x80) {
            char c = static_cast<char>(text.at(0).unicode());
            GuardEvent(control_, [&] { win->DoKeyPress(c); });
            if (c == 0) {
                e->accept();
                return;
            }
        }
        W::keyPressEvent(e);
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        if (KeyOfAnotherControl()) {
            e->ignore();
            return;
        }
        if (auto* win = dynamic_cast<TWinControl*>(control_)) {
            uint16_t key = VirtualKeyFromRuntimeKey(e->key(), e->modifiers().testFlag(Qt::KeypadModifier));
            if (key != 0) {
                GuardEvent(control_, [&] { win->DoKeyUp(key, ShiftFromRuntime(e->modifiers())); });
                if (key == 0) {
                    e->accept();
                    return;
                }
            }
        }
        W::keyReleaseEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override {
        W::focusInEvent(e);
        if (auto* win = dynamic_cast<TWinControl*>(control_)) GuardEvent(win, [&] { win->DoEnter(); });
    }
    void focusOutEvent(QFocusEvent* e) override {
        W::focusOutEvent(e);
        if (auto* win = dynamic_cast<TWinControl*>(control_)) GuardEvent(win, [&] { win->DoExit(); });
    }
    void paintEvent(QPaintEvent* e) override {
        if (control_ && (flags_ & pfPaintsCanvas)) {
            if (auto* custom = dynamic_cast<TCustomControl*>(control_)) {
                GuardEvent(custom, [&] { TPaintAccess::PaintOn(*custom, *this); });
                return;
            }
            if (auto* graphic = dynamic_cast<TGraphicControl*>(control_)) {
                GuardEvent(graphic, [&] { TPaintAccess::PaintOn(*graphic, *this); });
                return;
            }
        }
        W::paintEvent(e);
    }
};

// The plain peer of containers and painted controls.
using TPlainPeer = TPeer<QWidget>;

}  // namespace qmx
