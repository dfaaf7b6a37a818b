// Operator input for tests: synthetic native events delivered to a
// control's peer, so a test outside the platform drives a widget the way the
// operator does (the peer reports them to the control as real input). The
// peer needs no display; the GUI session must exist.
#pragma once

#include <cstdint>

#include "platform/controls/controls.h"

namespace qmx::test_input {

// Mouse at client coordinates (x, y); shift gives the keys (ssShift,
// ssCtrl, ssAlt) and the buttons held besides the one pressed or released.
void SendMouseDown(TControl& control, TMouseButton button, TShiftState shift, int x, int y);
void SendMouseMove(TControl& control, TMouseButton button, TShiftState shift, int x, int y);
void SendMouseUp(TControl& control, TMouseButton button, TShiftState shift, int x, int y);
// A move and a release while `holder` holds the mouse (a button went down
// on it), with the pointer over `over` at its client (x, y): how a drag
// from one control to another reaches the window.
void SendMouseMoveOver(TControl& holder, TControl& over, TShiftState shift, int x, int y);
void SendMouseUpOver(TControl& holder, TMouseButton button, TControl& over, TShiftState shift, int x, int y);
void SendDoubleClick(TControl& control, TMouseButton button, TShiftState shift, int x, int y);
// The right button's click as the window system reports it: the press, the
// context-menu request at the same place, the release.
void SendRightClick(TControl& control, int x, int y);
// One wheel turn of delta (120 a notch, positive away from the operator) at
// client (x, y). An unhandled turn climbs to the parents as it does on screen.
void SendWheel(TControl& control, int delta, TShiftState shift, int x, int y);
// A key press and release with a virtual key code (vk::..., 'A'..'Z',
// '0'..'9', keypad digits vk::Numpad0..vk::Numpad9); text: the character
// it types (0: none). Like the operator's, a key the control does not take
// climbs to its parents.
void SendKey(TWinControl& control, uint16_t key, TShiftState shift = {}, char text = 0);
// The mouse coming over the control and leaving it.
void SendEnter(TControl& control, int x = 0, int y = 0);
void SendLeave(TControl& control);
// An exposure of the peer: a paint request the control did not cause,
// painted at once (the peer's window must be shown).
void SendExpose(TControl& control);
// Runs the pending paint requests and other posted events.
void ProcessEvents();
// The colour of a pixel of the peer as it shows on screen, with its
// children and window region (clipped away: the parent's pixel), at client
// coordinates of `of` relative to the top-level window that holds it.
TColor GrabPixel(TControl& of, int x, int y);

}  // namespace qmx::test_input
