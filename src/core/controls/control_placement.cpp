#include "core/controls/control_placement.h"

#include <exception>

#include "platform/controls/stdctrls.h"

namespace qmx {

namespace {

// Room for the box of a check box or radio button beside its caption.
constexpr int kCheckBoxRoom = 20;
// No window is wider; a measured width beyond it is a failure.
constexpr int kWidestControl = 32767;

}  // namespace

int FitWidthToCaption(TControl& control) {
    const int before = control.GetWidth();
    int extra = 0;
    if (dynamic_cast<TCheckBox*>(&control) || dynamic_cast<TRadioButton*>(&control)) extra = kCheckBoxRoom;
    else if (!dynamic_cast<TLabel*>(&control) && !dynamic_cast<TButton*>(&control)) return before;
    try {
        const int text = MeasureText(control.Font(), control.GetCaption()).cx;
        if (text < 0 || text > kWidestControl - extra) return before;
        control.SetWidth(text + extra);
    } catch (const std::exception&) {
        // The width stays.
    }
    return before;
}

int PlaceControlAt(TControl& control, const TControl& /*reference*/, int x) {
    const int before = control.GetLeft();
    // An edge beyond what a window can have is clamped, not wrapped.
    control.SetLeft(x > kWidestControl - 5 ? kWidestControl : x + 5);
    return before;
}

}  // namespace qmx
