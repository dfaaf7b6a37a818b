// Where the configuration dialog's method picture goes: inside the main
// window, clear of the dialog's buttons.
#pragma once

#include "platform/graphics/graphics.h"

namespace qmx {

// The picture's size inside its frame.
constexpr int kMethodPictureWidth = 800, kMethodPictureHeight = 500;

// The picture window's bounds (frame position, size inside the frame):
// 40 pixels into the main window; when that would cover keepClear (the
// dialog's buttons, screen coordinates; empty: nothing to keep clear) it
// goes above them, else below them, else above them made smaller to fit
// (its sides in proportion), always inside workArea.
TRect MethodPictureBounds(const TRect& mainWindow, const TRect& keepClear, const TRect& workArea);

}  // namespace qmx
