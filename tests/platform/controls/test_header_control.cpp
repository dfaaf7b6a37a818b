// Header control (sections, operator clicks and divider drags, drawing,
// streaming of the sections) and the spin button pair.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/components/component_stream.h"
#include "platform/controls/header_control.h"
#include "platform/controls/spin_button.h"
#include "platform/rtl/streams.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

// Three sections of 50, 80 and 40 pixels span x 0-50, 50-130 and 130-170, so 130 pixels at the
// right of the 300 pixel control belong to no section. The pixel positions in the tests below are
// worked out from these numbers.
class HeaderControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The GUI session has to exist before the first control is created.
        test::EnsureGuiSession();
        header = new THeaderControl(&owner);
        header->SetBounds(0, 0, 300, 20);
        for (int w : {50, 80, 40}) header->Sections().Add()->SetWidth(w);
    }
    // Looks the section up by index on each call, so after a deletion the same index names the
    // section that moved up into its place.
    THeaderSection& S(int i) { return *header->Sections().Items(i); }
    TComponent owner{nullptr};
    THeaderControl* header = nullptr;
};

TEST_F(HeaderControlTest, SectionEdgesAddUpTheWidthsBefore) {
    EXPECT_EQ(S(0).Left(), 0);
    EXPECT_EQ(S(1).Left(), 50);
    EXPECT_EQ(S(2).Left(), 130);
    EXPECT_EQ(S(2).Right(), 170);
    // Widening section 0 by 10 shifts all that follows: section 1 now spans 60-140 and section 2
    // spans 140-180.
    S(0).SetWidth(60);
    EXPECT_EQ(S(2).Left(), 140);
    // A section holds its left edge but not its right one: 139 is the last pixel of section 1, and
    // 180 is already past section 2.
    EXPECT_EQ(header->SectionAt(139), &S(1));
    EXPECT_EQ(header->SectionAt(170), &S(2));
    EXPECT_EQ(header->SectionAt(180), nullptr);
    // Width stays within the limits.
    S(2).SetMinWidth(30);
    S(2).SetMaxWidth(45);
    // SetWidth clamps instead of refusing: 10 is raised to the minimum of 30, and 100 below is cut
    // to the maximum of 45.
    S(2).SetWidth(10);
    EXPECT_EQ(S(2).GetWidth(), 30);
    S(2).SetWidth(100);
    EXPECT_EQ(S(2).GetWidth(), 45);
}

TEST_F(HeaderControlTest, ClickOnASectionRunsOnSectionClickWithThatSection) {
    std::vector<int> clicked;
    header->OnSectionClick = [&](THeaderControl& h, THeaderSection& s) {
        EXPECT_EQ(&h, header);
        clicked.push_back(s.Index());
    };
    // Press at 90 and release at 100 both fall in section 1 (50-130); the pointer may move between
    // them as long as it stays in the section.
    header->DoMouseDown(mbLeft, {}, 90, 8);
    header->DoMouseUp(mbLeft, {}, 100, 8);
    EXPECT_EQ(clicked, std::vector<int>{1});

    // Released over another section: no click.
    header->DoMouseDown(mbLeft, {}, 10, 8);
    header->DoMouseUp(mbLeft, {}, 100, 8);
    // The right button clicks nothing; neither does a section that refuses clicks.
    header->DoMouseDown(mbRight, {}, 10, 8);
    header->DoMouseUp(mbRight, {}, 10, 8);
    // x 150 lies in section 2 (130-170), so only AllowClick keeps this press and release from
    // being a click.
    S(2).AllowClick = false;
    header->DoMouseDown(mbLeft, {}, 150, 8);
    header->DoMouseUp(mbLeft, {}, 150, 8);
    // The list is never cleared, so the single entry from the first click proves that none of the
    // later attempts added one.
    EXPECT_EQ(clicked, std::vector<int>{1});
}

TEST_F(HeaderControlTest, DraggingADividerTracksAndThenResizesTheSection) {
    struct Track {
        int index, width;
        TSectionTrackState state;
    };
    // Tracking, resizing and clicking are recorded separately, so the test can tell that a drag
    // reports its progress but resizes once and clicks never.
    std::vector<Track> tracks;
    std::vector<int> resized;
    int clicks = 0;
    header->OnSectionTrack = [&](THeaderControl&, THeaderSection& s, int w, TSectionTrackState st) {
        tracks.push_back({s.Index(), w, st});
    };
    header->OnSectionResize = [&](THeaderControl&, THeaderSection& s) { resized.push_back(s.GetWidth()); };
    header->OnSectionClick = [&](THeaderControl&, THeaderSection&) { ++clicks; };

    // The edge between sections 0 and 1 is at x 50; 49 is within its grab zone.
    EXPECT_EQ(header->DividerAt(49), &S(0));
    header->DoMouseDown(mbLeft, {}, 49, 5);
    EXPECT_EQ(header->TrackingSection(), &S(0));
    // The tracked width is the pointer's x less the section's left edge, here 70 - 0. The one
    // pixel between the press at 49 and the edge at 50 is not carried along.
    header->DoMouseMove({ssLeft}, 70, 5);
    EXPECT_EQ(S(0).GetWidth(), 50);  // only tracked while dragging
    header->DoMouseUp(mbLeft, {}, 75, 5);

    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(tracks[0].state, tsTrackBegin);
    EXPECT_EQ(tracks[0].width, 50);
    EXPECT_EQ(tracks[1].state, tsTrackMove);
    EXPECT_EQ(tracks[1].width, 70);
    EXPECT_EQ(tracks[2].state, tsTrackEnd);
    EXPECT_EQ(tracks[2].width, 75);
    // OnSectionResize runs once, on release, and the section already has its new width by then.
    EXPECT_EQ(resized, std::vector<int>{75});
    EXPECT_EQ(S(1).Left(), 75);
    EXPECT_EQ(header->TrackingSection(), nullptr);
    EXPECT_EQ(clicks, 0);

    // Dragged left of the section's start: its minimum width.
    S(1).SetMinWidth(20);
    // Section 1 now spans 75-155. Releasing at 0 would give a width of -75, which the minimum
    // turns into 20.
    header->DoMouseDown(mbLeft, {}, S(1).Right(), 5);
    header->DoMouseUp(mbLeft, {}, 0, 5);
    EXPECT_EQ(S(1).GetWidth(), 20);
}

TEST_F(HeaderControlTest, SectionTextIsDrawnInsideItsSectionByAlignment) {
    header->Font().SetColor(clBlack);
    header->SetColor(clWhite);
    S(0).SetText("AB");
    S(1).SetText("WW");
    S(1).SetAlignment(taRightJustify);
    TImageCanvas canvas(300, 20);
    header->PaintTo(canvas);
    // Columns with black pixels.
    auto inkColumns = [&](int from, int to) {
        std::vector<int> xs;
        for (int x = from; x < to; ++x)
            for (int y = 2; y < 18; ++y)
                if (canvas.GetPixel(x, y) == clBlack) {
                    xs.push_back(x);
                    break;
                }
        return xs;
    };
    // The ranges passed in start and end a pixel inside the section edges, which keeps the divider
    // columns out of the count.
    const auto first = inkColumns(1, 49);
    // Must stop the test here, since front() on an empty vector is undefined.
    ASSERT_FALSE(first.empty());
    EXPECT_LT(first.front(), 12);  // left-aligned, after the margin
    const auto second = inkColumns(51, 129);
    ASSERT_FALSE(second.empty());
    // Section 1 ends at 130, so its ink has to reach the last 20 pixels and, by the next check,
    // start right of its middle at 90.
    EXPECT_GT(second.back(), 110);  // right-aligned
    EXPECT_GT(second.front(), 90);
    EXPECT_TRUE(inkColumns(131, 300).empty());
}

TEST_F(HeaderControlTest, OwnerDrawnSectionsAreHandedTheirRectangle) {
    S(1).SetStyle(hsOwnerDraw);
    std::vector<TRect> rects;
    header->OnDrawSection = [&](THeaderControl&, THeaderSection& s, const TRect& r, bool pressed) {
        EXPECT_EQ(&s, &S(1));
        EXPECT_FALSE(pressed);
        rects.push_back(r);
    };
    TImageCanvas canvas(300, 20);
    header->PaintTo(canvas);
    // One call only: the sections left in their default style never reach the handler. The
    // rectangle is the whole section, from the 50 pixels before it to 50 + 80, at full height.
    EXPECT_EQ(rects, (std::vector<TRect>{TRect{50, 0, 130, 20}}));
}

TEST_F(HeaderControlTest, SectionsStreamWithTheComponentAndReadBack) {
    header->SetName("Header1");
    S(0).SetText("Punkt");
    // The non-ASCII letter checks that the text's encoding survives the round trip.
    S(1).SetText("Odchyłka");
    S(1).SetAlignment(taCenter);
    S(2).SetMinWidth(10);
    TMemoryStream out;
    WriteComponentToStream(*header, out);

    TClassRegistry registry;
    // The reader creates objects by class name, so the class must be registered before the stream
    // is read.
    registry.Register<THeaderControl>();
    TMemoryStream in(out.DataString());
    // The component read back has no owner, so the unique_ptr frees it.
    std::unique_ptr<TComponent> read(ReadComponentFromStream(in, registry));
    auto* copy = dynamic_cast<THeaderControl*>(read.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->Sections().Count(), 3);
    EXPECT_EQ(copy->Sections().Items(0)->GetText(), "Punkt");
    EXPECT_EQ(copy->Sections().Items(1)->GetText(), "Odchyłka");
    EXPECT_EQ(copy->Sections().Items(1)->GetAlignment(), taCenter);
    EXPECT_EQ(copy->Sections().Items(1)->GetWidth(), 80);
    EXPECT_EQ(copy->Sections().Items(2)->GetMinWidth(), 10);
    // The translation reaches a section's text by its published path.
    TObject* sections = GetObjectProp(*copy, "Sections");
    auto* collection = dynamic_cast<TCollection*>(sections);
    ASSERT_NE(collection, nullptr);
    // Writes through the property name and reads back through the typed getter, which shows that
    // both reach the same section object.
    SetStrProp(*collection->Items(2), "Text", "Limit");
    EXPECT_EQ(copy->Sections().Items(2)->GetText(), "Limit");
}

TEST_F(HeaderControlTest, DeletingTheDraggedSectionEndsTheDrag) {
    // 130 is the edge between sections 1 and 2; a divider belongs to the section on its left, the
    // one it resizes.
    header->DoMouseDown(mbLeft, {}, 130, 5);
    ASSERT_EQ(header->TrackingSection(), &S(1));
    // The drag refers to the section being freed, so the control has to drop that reference during
    // the deletion, or the move and release below would use a dead object.
    header->Sections().Delete(1);
    EXPECT_EQ(header->TrackingSection(), nullptr);
    header->DoMouseMove({ssLeft}, 140, 5);
    header->DoMouseUp(mbLeft, {}, 140, 5);
    // Index 1 is now the former section 2, whose width of 40 shows that the rest of the drag was
    // not passed on to it.
    EXPECT_EQ(S(1).GetWidth(), 40);
}

// ---- spin button -------------------------------------------------------------------

TEST(SpinButton, UpperHalfStepsUpLowerHalfDown) {
    test::EnsureGuiSession();
    TComponent owner(nullptr);
    auto* button = new TSpinButton(&owner);
    button->SetBounds(0, 0, 15, 20);
    std::string log;
    button->OnUpClick = [&](TObject& s) {
        EXPECT_EQ(&s, button);
        log += "u";
    };
    button->OnDownClick = [&](TObject&) { log += "d"; };
    // The button is 20 pixels high, so y 2 is in the upper half and y 15 in the lower.
    button->DoMouseDown(mbLeft, {}, 7, 2);
    EXPECT_EQ(button->PressedButton(), 1);
    button->DoMouseUp(mbLeft, {}, 7, 2);
    EXPECT_EQ(button->PressedButton(), 0);
    button->DoMouseDown(mbLeft, {}, 7, 15);
    button->DoMouseUp(mbLeft, {}, 7, 15);
    button->DoMouseDown(mbRight, {}, 7, 2);  // not a press
    // Calling UpClick from code runs the same handler as the mouse does and gives the last "u";
    // the right press before it adds nothing.
    button->UpClick();
    EXPECT_EQ(log, "udu");
}

TEST(SpinButton, DrawsAnArrowInEachHalf) {
    test::EnsureGuiSession();
    TComponent owner(nullptr);
    auto* button = new TSpinButton(&owner);
    button->SetBounds(0, 0, 15, 20);
    TImageCanvas canvas(15, 20);
    button->PaintTo(canvas);
    // clBtnText is a system colour, so it is resolved to the RGB value that GetPixel can be
    // compared with.
    const TColor arrow = ColorToRGB(clBtnText);
    auto inkRows = [&](int from, int to) {
        std::vector<int> widths;
        for (int y = from; y < to; ++y) {
            int n = 0;
            // Counts the arrow pixels of one row; columns 2 to 12 leave out the button's sides.
            for (int x = 2; x < 13; ++x) n += canvas.GetPixel(x, y) == arrow;
            if (n > 0) widths.push_back(n);
        }
        return widths;
    };
    // Each half is scanned without its outermost rows, so a frame or the line between the halves
    // is not taken for part of an arrow.
    const auto up = inkRows(1, 9);
    const auto down = inkRows(11, 19);
    ASSERT_GE(up.size(), 2u);
    ASSERT_GE(down.size(), 2u);
    // The up arrow widens downwards, the down arrow narrows.
    EXPECT_LT(up.front(), up.back());
    EXPECT_GT(down.front(), down.back());
}

TEST(SpinButton, ForgetsAFreedFocusControl) {
    test::EnsureGuiSession();
    TComponent owner(nullptr);
    auto* button = new TSpinButton(&owner);
    auto* target = new TCustomControl(&owner);
    button->SetFocusControl(target);
    EXPECT_EQ(button->GetFocusControl(), target);
    // The target is freed ahead of its owner, so the button must learn of it and clear its
    // pointer.
    delete target;
    EXPECT_EQ(button->GetFocusControl(), nullptr);
    int ups = 0;
    button->OnUpClick = [&](TObject&) { ++ups; };
    // A click after the target is gone must still reach the handler.
    button->UpClick();
    EXPECT_EQ(ups, 1);
}

}  // namespace
}  // namespace qmx
