// Spin button: an up and a down arrow button stacked in one control. A press
// on the upper half runs OnUpClick, on the lower half OnDownClick, after the
// focus went to FocusControl (the edit the pair belongs to).
#pragma once

#include "platform/controls/controls.h"

namespace qmx {

// The system's warning sound (a refused key, a step on a read-only edit).
void SystemBeep();

class TSpinButton : public TCustomControl {
    QMX_DECLARE_CLASS(TSpinButton)
public:
    explicit TSpinButton(TComponent* owner);
    ~TSpinButton() override;

    TNotifyEvent OnUpClick;
    TNotifyEvent OnDownClick;

    TWinControl* GetFocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* control);

    // The operator's press on either arrow (also what a mouse press runs).
    void UpClick();
    void DownClick();
    // The arrow held down: 1 up, -1 down, 0 none.
    int PressedButton() const { return pressed_; }

    void Paint() override;
    void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    void FocusTarget();
    void DrawButton(const TRect& r, bool up, bool pressed);

    TWinControl* focusControl_ = nullptr;
    int pressed_ = 0;
};

}  // namespace qmx
