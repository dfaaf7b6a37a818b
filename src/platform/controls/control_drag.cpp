// Dragging a control onto another control of the same window.
//
// A drag lives in the dragged control from BeginDrag to its DoEndDrag. The
// peer of that control holds the mouse while the button is down, so its
// moves and its release drive the drag; the control under the pointer is
// found in the window's widgets and asked through DragOver. Everything is
// kept in screen points, which the synthetic input of tests maps the same
// way as the window system does.
#include <QApplication>
#include <QCursor>
#include <QWidget>

#include <cstdlib>

#include "platform/controls/qt_controls_p.h"

namespace qmx {

namespace {

// The enabled control under the screen point within the window of source,
// with the point in its client coordinates.
TControl* ControlAt(const TControl& source, QPoint global, QPoint& local) {
    QWidget* peer = source.Widget();
    if (!peer) return nullptr;
    QWidget* top = peer->window();
    const QPoint p = top->mapFromGlobal(global);
    if (!top->rect().contains(p)) return nullptr;
    QWidget* w = top->childAt(p);
    if (!w) w = top;
    while (w) {
        TControl* c = ControlOfWidget(w);
        if (c && c->GetEnabled()) {
            local = w->mapFromGlobal(global);
            return c;
        }
        w = w->isWindow() ? nullptr : w->parentWidget();
    }
    return nullptr;
}

TControl* TargetOf(const TControlDragInfo& drag) { return drag.Target ? ControlOfWidget(drag.Target.data()) : nullptr; }

void ShowDragCursor(TControlDragInfo& drag) {
    const QCursor cursor(ToCursorShape(drag.Accepted ? crDrag : crNoDrop));
    if (drag.CursorSet) {
        QApplication::changeOverrideCursor(cursor);
    } else {
        QApplication::setOverrideCursor(cursor);
        drag.CursorSet = true;
    }
}

void RestoreCursor(TControlDragInfo& drag) {
    if (drag.CursorSet) QApplication::restoreOverrideCursor();
    drag.CursorSet = false;
}

// The pointer is at global: the control under it is told it left, came
// over or moves over, and answers whether it takes the drag.
void DragTo(TControl& source, TControlDragInfo& drag, QPoint global) {
    drag.Last = global;
    QPoint local;
    TControl* target = ControlAt(source, global, local);
    TControl* previous = TargetOf(drag);
    if (target != previous) {
        drag.Accepted = false;
        if (previous) {
            bool ignored = false;
            const QPoint at = drag.Target->mapFromGlobal(global);
            previous->DragOver(source, at.x(), at.y(), dsDragLeave, ignored);
        }
        drag.Target = target ? target->Widget() : nullptr;
        if (target) {
            bool ignored = false;
            target->DragOver(source, local.x(), local.y(), dsDragEnter, ignored);
        }
    }
    // A handler may have freed the control it was asked about.
    target = TargetOf(drag);
    drag.Accepted = false;
    if (target) target->DragOver(source, local.x(), local.y(), dsDragMove, drag.Accepted);
    ShowDragCursor(drag);
}

void StartDrag(TControl& source, TControlDragInfo& drag) {
    drag.Started = true;
    DragTo(source, drag, drag.Last);
}

}  // namespace

void TControl::BeginDrag(bool immediate, int threshold) {
    if (drag_ || !widget_) return;
    auto drag = std::make_unique<TControlDragInfo>();
    drag->Threshold = threshold < 0 ? kDefaultDragThreshold : threshold;
    drag->Start = drag->Last = QPoint(pressPoint_.X, pressPoint_.Y);
    drag_ = std::move(drag);
    DoStartDrag();
    if (immediate && drag_ && !drag_->Started) StartDrag(*this, *drag_);
}

bool TControl::Dragging() const { return drag_ != nullptr; }

void TControl::EndDrag(bool drop) {
    if (!drag_) return;
    // The drag is over before any handler runs: a handler that begins
    // another one starts afresh.
    std::unique_ptr<TControlDragInfo> drag = std::move(drag_);
    RestoreCursor(*drag);
    TControl* target = drag->Started ? TargetOf(*drag) : nullptr;
    QPoint at;
    bool accepted = false;
    if (target) {
        at = drag->Target->mapFromGlobal(drag->Last);
        target->DragOver(*this, at.x(), at.y(), dsDragLeave, accepted);
        target = TargetOf(*drag);
        accepted = accepted && drop && target;
    }
    if (accepted) target->DragDrop(*this, at.x(), at.y());
    DoEndDrag(accepted ? TargetOf(*drag) : nullptr, at.x(), at.y());
}

void TControl::DragOver(TObject& source, int x, int y, TDragState state, bool& accept) {
    accept = false;
    if (OnDragOver) {
        accept = true;
        OnDragOver(*this, source, x, y, state, accept);
    }
}

void TControl::DragDrop(TObject& source, int x, int y) {
    if (OnDragDrop) OnDragDrop(*this, source, x, y);
}

void TControl::DoStartDrag() {
    if (OnStartDrag) OnStartDrag(*this);
}

void TControl::DoEndDrag(TObject* target, int x, int y) {
    if (OnEndDrag) OnEndDrag(*this, target, x, y);
}

void TDragAccess::Pressed(TControl& control, QPoint global) { control.pressPoint_ = TPoint{global.x(), global.y()}; }

bool TDragAccess::Moved(TControl& control, QPoint global) {
    TControlDragInfo* drag = control.drag_.get();
    if (!drag) return false;
    if (!drag->Started) {
        drag->Last = global;
        if (std::abs(global.x() - drag->Start.x()) <= drag->Threshold &&
            std::abs(global.y() - drag->Start.y()) <= drag->Threshold)
            return false;
        StartDrag(control, *drag);
        return true;
    }
    DragTo(control, *drag, global);
    return true;
}

bool TDragAccess::Released(TControl& control, QPoint global) {
    TControlDragInfo* drag = control.drag_.get();
    if (!drag) return false;
    const bool started = drag->Started;
    if (started && global != drag->Last) DragTo(control, *drag, global);
    if (control.drag_) control.EndDrag(started);
    return started;
}

bool TDragAccess::Escape(TControl& control) {
    if (!control.drag_) return false;
    control.EndDrag(false);
    return true;
}

}  // namespace qmx

namespace qmx {
void TDragAccess::Abandon(TControlDragInfo& drag) { RestoreCursor(drag); }
}  // namespace qmx
