// Fitting a control to its caption and placing a value label beside its
// caption label: what the report and configuration windows do after a
// translation changed the texts. Window thread.
#pragma once

namespace qmx {

class TControl;

// Sets the control's width to the width of its caption in its own font:
// exactly for labels and push buttons, 20 pixels more for a check box or
// radio button (their box); any other control keeps its width. A caption
// that cannot be measured (or gives a width no window can have) keeps the
// width too. Returns the width before.
int FitWidthToCaption(TControl& control);

// Moves the control's left edge to x + 5, x being the right edge (left +
// width) of the reference control, usually the caption label the control
// shows a value for. Returns the left edge before.
int PlaceControlAt(TControl& control, const TControl& reference, int x);

}  // namespace qmx
