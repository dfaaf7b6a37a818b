/*
 * Draws two stacked arrow buttons and turns a left press into an up or a down click. DoMouseDown
 * picks the half, notes it in pressed_ and runs UpClick or DownClick, which move the focus first
 * and then call the event. DoMouseUp clears pressed_, and Paint reads it to draw that half sunken.
 * The linked control is not owned, so a free notification clears the pointer when that control
 * goes away.
 */
#include "platform/controls/spin_button.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <array>

#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"

namespace qmx {

// Without a widget application object this does nothing.
void SystemBeep() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

// clang-format off
QMX_BEGIN_CLASS(TSpinButton, TCustomControl)
    .Obj("FocusControl", &TSpinButton::GetFocusControl, &TSpinButton::SetFocusControl)
    .Event("OnDownClick", &TSpinButton::OnDownClick)
    .Event("OnUpClick", &TSpinButton::OnUpClick)
QMX_END_CLASS()
// clang-format on

TSpinButton::TSpinButton(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 20, 25);
    // Tab passes over the buttons to the next control: they are worked by
    // the mouse (and their field's Up and Down keys), and a field left by
    // Tab must be left as a click elsewhere leaves it.
    if (Widget()) Widget()->setFocusPolicy(Qt::ClickFocus);
}

TSpinButton::~TSpinButton() = default;

void TSpinButton::SetFocusControl(TWinControl* control) {
    if (control == focusControl_) return;
    // The old control's notification is given up before the pointer moves on, so that control no
    // longer reports to this one.
    if (focusControl_) focusControl_->RemoveFreeNotification(this);
    focusControl_ = control;
    if (focusControl_) focusControl_->FreeNotification(this);
}

void TSpinButton::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation == opRemove && component == focusControl_) focusControl_ = nullptr;
}

void TSpinButton::FocusTarget() {
    // A control that cannot take the focus is passed over, and the click event still runs.
    if (focusControl_ && focusControl_->CanFocus() && !focusControl_->Focused()) focusControl_->SetFocus();
}

void TSpinButton::UpClick() {
    FocusTarget();
    if (OnUpClick) OnUpClick(*this);
}

void TSpinButton::DownClick() {
    FocusTarget();
    if (OnDownClick) OnDownClick(*this);
}

void TSpinButton::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::DoMouseDown(button, shift, x, y);
    if (button != mbLeft || x < 0 || x >= GetWidth() || y < 0 || y >= GetHeight()) return;
    // With a height of 25 the split is at 12: y from 0 to 11 is up, 12 to 24 is down. It is set
    // before the click so that a handler can read PressedButton.
    pressed_ = y < GetHeight() / 2 ? 1 : -1;
    Invalidate();
    if (pressed_ > 0) UpClick();
    else DownClick();
}

void TSpinButton::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::DoMouseUp(button, shift, x, y);
    if (pressed_ == 0) return;
    pressed_ = 0;
    Invalidate();
}

void TSpinButton::DrawButton(const TRect& r, bool up, bool pressed) {
    TCanvas& c = Canvas();
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(clBtnFace);
    c.FillRect(r);
    c.Pen().SetStyle(psSolid);
    c.Pen().SetColor(pressed ? clBtnShadow : clBtnHighlight);
    c.MoveTo(r.Left, r.Bottom - 1);
    c.LineTo(r.Left, r.Top);
    c.LineTo(r.Right - 1, r.Top);
    c.Pen().SetColor(pressed ? clBtnHighlight : clBtnShadow);
    c.MoveTo(r.Right - 1, r.Top);
    c.LineTo(r.Right - 1, r.Bottom - 1);
    c.LineTo(r.Left - 1, r.Bottom - 1);
    // The arrow: a small triangle in the middle, as large as the face allows.
    const int half = std::max(1, std::min((r.Width() - 4) / 2, (r.Height() - 2) / 2));
    // For an unpressed upper face of 20 by 12 pixels, half is min(8, 5) = 5, the centre is (9, 5),
    // the tip lies at y 3 and the base at y 7, which gives the points (5,7), (13,7) and (9,3). A
    // pressed arrow moves one pixel right and down.
    const int cx = (r.Left + r.Right - 1) / 2 + (pressed ? 1 : 0);
    const int cy = (r.Top + r.Bottom - 1) / 2 + (pressed ? 1 : 0);
    const int tip = up ? cy - half / 2 : cy + half / 2;
    const int base = up ? tip + half - 1 : tip - half + 1;
    const std::array<TPoint, 3> pts{TPoint{cx - half + 1, base}, TPoint{cx + half - 1, base}, TPoint{cx, tip}};
    const TColor arrow = GetEnabled() ? clBtnText : clGrayText;
    c.Pen().SetColor(arrow);
    c.Brush().SetColor(arrow);
    c.Polygon(pts);
}

void TSpinButton::Paint() {
    const int w = ClientWidth();
    const int h = ClientHeight();
    const int mid = h / 2;
    DrawButton(TRect{0, 0, w, mid}, true, pressed_ > 0);
    DrawButton(TRect{0, mid, w, h}, false, pressed_ < 0);
}

}  // namespace qmx
