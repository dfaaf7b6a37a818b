// Painted controls hear the pointer move with no button held, as OnMouseMove
// promises (charts follow the bare pointer with their measuring cross).
#include <gtest/gtest.h>

#include <QWidget>

#include "platform/controls/controls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/test_input.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

TEST(MouseTracking, PaintedControlsAskForBareMoves) {
    test::EnsureGuiSession();
    TApplication app;
    auto* form = new TForm(&app);
    auto* control = MakeControl<TCustomControl>(form, form, "Painted", 0, 0, 100, 100);
    ASSERT_NE(control->Widget(), nullptr);
    EXPECT_TRUE(control->Widget()->hasMouseTracking());
    int moves = 0;
    control->OnMouseMove = [&](TObject&, TShiftState shift, int, int) {
        ++moves;
        EXPECT_FALSE(shift.Contains(ssLeft));
    };
    test_input::SendMouseMove(*control, mbLeft, {}, 10, 10);
    EXPECT_EQ(moves, 1);
}

// A picture inside a scroll box hears the bare pointer as well (the XML
// viewer names the item under it).
TEST(MouseTracking, GraphicControlInScrollBoxHearsBareMoves) {
    test::EnsureGuiSession();
    TApplication app;
    auto* form = new TForm(&app);
    auto* box = MakeControl<TScrollBox>(form, form, "ScrollBox1", 0, 0, 200, 200);
    auto* image = MakeControl<TImage>(form, box, "Image1", 0, 0, 100, 100);
    int moves = 0, lastX = -1, lastY = -1;
    image->OnMouseMove = [&](TObject&, TShiftState shift, int x, int y) {
        ++moves;
        lastX = x;
        lastY = y;
        EXPECT_FALSE(shift.Contains(ssLeft));
    };
    test_input::SendMouseMove(*image, mbLeft, {}, 12, 34);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(lastX, 12);
    EXPECT_EQ(lastY, 34);
}

}  // namespace
}  // namespace qmx
