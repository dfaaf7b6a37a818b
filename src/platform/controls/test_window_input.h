// Operator input for tests as the window system hands it over: unlike
// test_input.h, which delivers to a control whatever blocks it, these go to
// the top-level window that holds the control and the runtime delivers them,
// so a window that a modal one blocks does not get them. The GUI session must
// exist and the window be shown.
#pragma once

#include <cstdint>

#include "platform/controls/controls.h"

namespace qmx::test_input {

// The left button's press and release at client (x, y) of the control; each
// click is a single one (never taken for a double click).
void SendWindowClick(TControl& control, int x, int y);
// A key press and release (as test_input.h's SendKey) to the window holding
// the control; it reaches that window's focused control. text: the
// character it types (0: none).
void SendWindowKey(TControl& control, uint16_t key, TShiftState shift = {}, char text = 0);
// The close box of the window holding the control, as the window system
// hands it over: the runtime drops it while a modal window other than this
// one is up (false), else the window gets its close request (true).
bool SendWindowCloseRequest(TControl& control);

}  // namespace qmx::test_input
