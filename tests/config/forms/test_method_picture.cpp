// Where the configuration dialog's method picture goes: 40 pixels into the
// main window unless that covers the dialog's Apply and Cancel; then clear of
// them, inside the screen's work area.
#include <gtest/gtest.h>

#include "config/forms/method_picture.h"

namespace qmx {
namespace {

// The window's frame as the window system draws it round the bounds: a title
// bar of up to 32 pixels above the picture's 800 x 500.
TRect Frame(const TRect& r) { return TRect{r.Left, r.Top, r.Right, r.Bottom + 32}; }
bool Meet(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}
bool Inside(const TRect& a, const TRect& area) {
    return a.Left >= area.Left && a.Top >= area.Top && a.Right <= area.Right && a.Bottom <= area.Bottom;
}

TEST(MethodPicture, KeepsClearOfTheDialogButtonsInsideTheWorkArea) {
    const struct {
        const char* what;
        TRect main, buttons, work;
        int width;  // of the picture placed
    } cases[] = {
        {"a large screen: the buttons lie below the picture", Rect(0, 0, 1920, 1040), Rect(1100, 760, 1300, 785),
         Rect(0, 0, 1920, 1050), 800},
        {"1024 x 768: the picture moves up", Rect(0, 0, 1024, 740), Rect(520, 560, 720, 585), Rect(0, 0, 1024, 768),
         800},
        {"the buttons high on a tall screen: below them", Rect(0, 0, 1280, 1400), Rect(300, 100, 500, 125),
         Rect(0, 0, 1280, 1440), 800},
        {"800 x 600: smaller, above them", Rect(0, 0, 800, 580), Rect(420, 480, 620, 505), Rect(0, 0, 800, 600),
         704},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TRect r = MethodPictureBounds(c.main, c.buttons, c.work);
        EXPECT_FALSE(Meet(Frame(r), c.buttons));
        EXPECT_TRUE(Inside(Frame(r), c.work));
        EXPECT_EQ(r.Width(), c.width);
        EXPECT_EQ(r.Width() * 500, r.Height() * 800);  // in proportion
    }
    // Clear of the buttons where it is: 40 pixels into the main window.
    EXPECT_EQ(MethodPictureBounds(Rect(100, 50, 1820, 1000), Rect(1100, 900, 1300, 925), Rect(0, 0, 1920, 1050)),
              Bounds(140, 90, 800, 500));
    // Nothing to keep clear (the picture shown without a dialog).
    EXPECT_EQ(MethodPictureBounds(Rect(0, 0, 1024, 740), TRect{}, Rect(0, 0, 1024, 768)), Bounds(40, 40, 800, 500));
}

}  // namespace
}  // namespace qmx
