#include "config/forms/method_picture.h"

#include <algorithm>

namespace qmx {

namespace {

// Room for the window frame the bounds leave out (title bar, borders), and
// the gap kept to the buttons.
constexpr int kFrameAllowance = 32;
constexpr int kGap = 8;
// Smaller than this the picture tells nothing.
constexpr int kLeastHeight = 150;

bool Overlaps(const TRect& window, const TRect& area) {
    // The frame around the bounds, the title bar below the top included.
    const TRect frame{window.Left, window.Top, window.Right + kGap, window.Bottom + kFrameAllowance};
    return frame.Left < area.Right + kGap && area.Left - kGap < frame.Right && frame.Top < area.Bottom + kGap &&
        area.Top - kGap < frame.Bottom;
}

}  // namespace

TRect MethodPictureBounds(const TRect& mainWindow, const TRect& keepClear, const TRect& workArea) {
    const int w = kMethodPictureWidth, h = kMethodPictureHeight;
    int left = mainWindow.Left + 40;
    if (!workArea.IsEmpty()) left = std::max(workArea.Left, std::min(left, workArea.Right - w - kFrameAllowance));
    const TRect placed = Bounds(left, mainWindow.Top + 40, w, h);
    if (keepClear.IsEmpty() || !Overlaps(placed, keepClear)) return placed;
    const int top = workArea.IsEmpty() ? 0 : workArea.Top;
    const int bottom = workArea.IsEmpty() ? keepClear.Bottom + kGap + h + kFrameAllowance : workArea.Bottom;
    // Above the buttons.
    const int above = keepClear.Top - kGap - kFrameAllowance - h;
    if (above >= top) return Bounds(left, above, w, h);
    // Below them.
    const int below = keepClear.Bottom + kGap;
    if (below + h + kFrameAllowance <= bottom) return Bounds(left, below, w, h);
    // Above them, smaller.
    const int room = std::max(kLeastHeight, keepClear.Top - kGap - kFrameAllowance - top);
    const int height = std::min(h, room);
    return Bounds(left, std::max(top, keepClear.Top - kGap - kFrameAllowance - height), w * height / h, height);
}

}  // namespace qmx
