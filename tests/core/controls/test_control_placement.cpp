// Fitting controls to their captions and placing value labels beside them.
#include <gtest/gtest.h>

#include <string>

#include "core/controls/control_placement.h"
#include "platform/controls/buttons.h"
#include "platform/controls/stdctrls.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

// Checks two layout helpers on real controls: one sets a control's width from its caption, the
// other moves a control beside a given edge. Both return the value they replaced, so a test checks
// the return value and the new geometry separately. Expected widths are measured independently on
// a bitmap canvas, not hard-coded, so they follow whatever fonts the machine has.
class ControlPlacementTest : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureGuiSession(); }
    // Owns the controls the tests create with new, so no test deletes them.
    TComponent owner{nullptr};

    // The caption's width measured on a bitmap's canvas with the font.
    static int BitmapTextWidth(const TFont& font, const std::string& text) {
        TBitmap b(1, 1);
        b.Canvas().Font().Assign(font);
        return b.Canvas().TextWidth(text);
    }
};

TEST_F(ControlPlacementTest, WidthFollowsTheCaptionInTheControlsOwnFont) {
    const std::string caption = "Maszyna: Tokarka TX-100";
    auto* label = new TLabel(&owner);
    // An auto-sizing label could set its own width and hide what the helper does.
    label->SetAutoSize(false);
    auto* button = new TButton(&owner);
    auto* bitBtn = new TBitBtn(&owner);
    auto* check = new TCheckBox(&owner);
    auto* radio = new TRadioButton(&owner);
    auto* edit = new TEdit(&owner);
    struct Row {
        const char* Name;
        TControl* Control;
        int Extra;  // -1: keeps its width
    } rows[] = {{"label", label, 0},      {"button", button, 0},       {"bit button (a button)", bitBtn, 0},
                {"check box", check, 20}, {"radio button", radio, 20}, {"edit", edit, -1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        r.Control->SetBounds(10, 10, 7, 20);
        r.Control->Font().SetSize(14);
        r.Control->Font().SetStyle(TFontStyles{fsBold});
        r.Control->SetCaption(caption);
        // Set again after font and caption, so the old width returned below is 7 even if those
        // setters resized the control.
        r.Control->SetWidth(7);
        const int expected = r.Extra < 0 ? 7 : BitmapTextWidth(r.Control->Font(), caption) + r.Extra;
        EXPECT_EQ(FitWidthToCaption(*r.Control), 7);
        EXPECT_EQ(r.Control->GetWidth(), expected);
    }
    // The font matters: the same caption in a smaller font is narrower.
    const int wide = label->GetWidth();
    label->Font().SetSize(7);
    label->Font().SetStyle(TFontStyles{});
    // The return value is the width from before this call, here the bold size 14 fit.
    EXPECT_EQ(FitWidthToCaption(*label), wide);
    EXPECT_LT(label->GetWidth(), wide);
    EXPECT_GT(label->GetWidth(), 0);
}

TEST_F(ControlPlacementTest, EmptyCaptionGivesTheBoxAlone) {
    auto* check = new TCheckBox(&owner);
    check->SetCaption("");
    check->SetWidth(100);
    EXPECT_EQ(FitWidthToCaption(*check), 100);
    // Empty text measures 0, leaving only the 20 pixels added for the box.
    EXPECT_EQ(check->GetWidth(), 20);
}

TEST_F(ControlPlacementTest, ValueLabelGoesFivePixelsRightOfTheGivenEdge) {
    auto* caption = new TLabel(&owner);
    caption->SetAutoSize(false);
    caption->SetBounds(12, 4, 80, 16);
    auto* value = new TLabel(&owner);
    value->SetBounds(300, 4, 50, 16);
    // The edge is 12 + 80 = 92, so the new left is 92 + 5 = 97; 300 is the old left.
    EXPECT_EQ(PlaceControlAt(*value, *caption, caption->GetLeft() + caption->GetWidth()), 300);
    EXPECT_EQ(value->GetLeft(), 97);
    EXPECT_EQ(value->GetTop(), 4);
    EXPECT_EQ(value->GetWidth(), 50);
    // An edge near the integer limit is clamped, not wrapped to a negative one.
    PlaceControlAt(*value, *caption, 2147483646);
    // 2147483646 + 5 exceeds the largest 32-bit int by 4.
    EXPECT_GT(value->GetLeft(), 0);
}

}  // namespace
}  // namespace qmx
