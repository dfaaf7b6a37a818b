#include "platform/controls/align_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qmx {
namespace {

TLayoutControl Ctl(TAlign align, TControlBounds bounds, int creation, bool visible = true) {
    TLayoutControl c;
    c.Align = align;
    c.Bounds = bounds;
    c.CreationOrder = creation;
    c.Visible = visible;
    return c;
}

struct AlignCase {
    std::string Name;
    TControlBounds Client;
    std::vector<TLayoutControl> Children;
    std::vector<TControlBounds> Expected;
};

void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.Name; }

class AlignLayoutTable : public ::testing::TestWithParam<AlignCase> {};

TEST_P(AlignLayoutTable, PlacesChildren) {
    AlignCase c = GetParam();
    AlignChildren(c.Client, c.Children);
    ASSERT_EQ(c.Children.size(), c.Expected.size());
    for (std::size_t i = 0; i < c.Children.size(); ++i) {
        const TControlBounds& b = c.Children[i].Bounds;
        const TControlBounds& e = c.Expected[i];
        EXPECT_EQ(b, e) << "child " << i << ": got " << b.Left << "," << b.Top << " " << b.Width << "x" << b.Height
                        << ", want " << e.Left << "," << e.Top << " " << e.Width << "x" << e.Height;
        EXPECT_GE(b.Width, 0);
        EXPECT_GE(b.Height, 0);
    }
}

// Main-window shape: tool bar on top, status bar at the bottom, tree and its
// splitter on the left, the page filling the rest.
const std::vector<TControlBounds> kShellExpected = {
    {0, 0, 800, 30},  // tool bar
    {0, 580, 800, 20},  // status bar
    {0, 30, 200, 550},  // tree
    {200, 30, 4, 550},  // splitter
    {204, 30, 596, 550}  // page
};

INSTANTIATE_TEST_SUITE_P(
    Cases, AlignLayoutTable,
    ::testing::Values(
        AlignCase{"shell_in_creation_order",
                  {0, 0, 800, 600},
                  {Ctl(alTop, {0, 0, 100, 30}, 0), Ctl(alBottom, {0, 0, 100, 20}, 1), Ctl(alLeft, {0, 0, 200, 10}, 2),
                   Ctl(alLeft, {200, 0, 4, 10}, 3), Ctl(alClient, {0, 0, 10, 10}, 4)},
                  kShellExpected},
        // The kinds go top, bottom, left, right, client whatever the creation
        // order; the splitter created before the tree still follows it by Left.
        AlignCase{"shell_created_backwards",
                  {0, 0, 800, 600},
                  {Ctl(alTop, {0, 0, 100, 30}, 4), Ctl(alBottom, {0, 0, 100, 20}, 3), Ctl(alLeft, {0, 0, 200, 10}, 2),
                   Ctl(alLeft, {200, 0, 4, 10}, 1), Ctl(alClient, {0, 0, 10, 10}, 0)},
                  kShellExpected},
        AlignCase{"two_top_panels_by_top",
                  {0, 0, 300, 200},
                  {Ctl(alTop, {0, 50, 10, 40}, 0), Ctl(alTop, {0, 0, 10, 25}, 1)},
                  {{0, 25, 300, 40}, {0, 0, 300, 25}}},
        AlignCase{"equal_top_keeps_creation_order",
                  {0, 0, 300, 200},
                  {Ctl(alTop, {0, 0, 10, 40}, 1), Ctl(alTop, {0, 0, 10, 25}, 0)},
                  {{0, 25, 300, 40}, {0, 0, 300, 25}}},
        AlignCase{"bottom_panels_lowest_edge_first",
                  {0, 0, 300, 200},
                  {Ctl(alBottom, {0, 100, 10, 30}, 0), Ctl(alBottom, {0, 170, 10, 20}, 1)},
                  {{0, 150, 300, 30}, {0, 180, 300, 20}}},
        // Equal bottom edges: the later created goes nearer the edge.
        AlignCase{"equal_bottom_later_created_nearer_edge",
                  {0, 0, 300, 200},
                  {Ctl(alBottom, {0, 0, 10, 30}, 0), Ctl(alBottom, {0, 10, 10, 20}, 1)},
                  {{0, 150, 300, 30}, {0, 180, 300, 20}}},
        AlignCase{
            "right_panels_rightmost_edge_first",
            {0, 0, 300, 200},
            {Ctl(alRight, {250, 0, 50, 10}, 0), Ctl(alRight, {100, 0, 20, 10}, 1), Ctl(alClient, {0, 0, 1, 1}, 2)},
            {{250, 0, 50, 200}, {230, 0, 20, 200}, {0, 0, 230, 200}}},
        AlignCase{"invisible_control_skipped",
                  {0, 0, 300, 200},
                  {Ctl(alTop, {0, 0, 10, 30}, 0), Ctl(alTop, {5, 7, 11, 40}, 1, false), Ctl(alClient, {0, 0, 1, 1}, 2)},
                  {{0, 0, 300, 30}, {5, 7, 11, 40}, {0, 30, 300, 170}}},
        AlignCase{"client_with_no_height_left",
                  {0, 0, 300, 200},
                  {Ctl(alTop, {0, 0, 10, 150}, 0), Ctl(alBottom, {0, 0, 10, 120}, 1), Ctl(alLeft, {0, 0, 40, 10}, 2),
                   Ctl(alClient, {0, 0, 50, 60}, 3)},
                  {{0, 0, 300, 150}, {0, 80, 300, 120}, {0, 150, 40, 0}, {40, 150, 260, 0}}},
        AlignCase{"client_with_no_width_left",
                  {0, 0, 100, 80},
                  {Ctl(alLeft, {0, 0, 70, 10}, 0), Ctl(alRight, {0, 0, 60, 10}, 1), Ctl(alClient, {0, 0, 50, 60}, 2),
                   Ctl(alTop, {0, 0, 5, 10}, 3)},
                  {{0, 10, 70, 70}, {40, 10, 60, 70}, {70, 10, 0, 70}, {0, 0, 100, 10}}},
        AlignCase{"client_origin_offset",
                  {5, 8, 100, 50},
                  {Ctl(alTop, {0, 0, 1, 10}, 0), Ctl(alClient, {0, 0, 1, 1}, 1)},
                  {{5, 8, 100, 10}, {5, 18, 100, 40}}},
        AlignCase{"non_aligned_default_anchors_untouched",
                  {0, 0, 300, 200},
                  {Ctl(alNone, {10, 20, 30, 40}, 0), Ctl(alClient, {0, 0, 1, 1}, 1)},
                  {{10, 20, 30, 40}, {0, 0, 300, 200}}}),
    [](const ::testing::TestParamInfo<AlignCase>& info) { return info.param.Name; });

// Dragging a top panel to where a neighbour is: the moved one wins the tie.
TEST(AlignLayout, MovingControlOrderedFirst) {
    std::vector<TLayoutControl> c = {Ctl(alTop, {0, 0, 10, 30}, 0), Ctl(alTop, {0, 30, 10, 20}, 1)};
    c[1].Bounds.Top = 0;
    AlignChildren({0, 0, 100, 100}, c, 1);
    EXPECT_EQ(c[1].Bounds, (TControlBounds{0, 0, 100, 20}));
    EXPECT_EQ(c[0].Bounds, (TControlBounds{0, 20, 100, 30}));
    // Without it the creation order decides.
    c[1].Bounds.Top = 20;
    c[0].Bounds.Top = 20;
    AlignChildren({0, 0, 100, 100}, c);
    EXPECT_EQ(c[0].Bounds.Top, 0);
    EXPECT_EQ(c[1].Bounds.Top, 30);
}

struct AnchorCase {
    std::string Name;
    TAnchors Anchors;
    TControlBounds After;  // in 500 x 350 when laid out first in 400 x 300
};

void PrintTo(const AnchorCase& c, std::ostream* os) { *os << c.Name; }

class AnchorTable : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(AnchorTable, FollowsParentResize) {
    const AnchorCase& p = GetParam();
    std::vector<TLayoutControl> c = {Ctl(alNone, {10, 40, 50, 20}, 0)};
    c[0].Anchors = p.Anchors;
    AlignChildren({0, 0, 400, 300}, c);  // first layout takes the reference
    EXPECT_EQ(c[0].Bounds, (TControlBounds{10, 40, 50, 20}));
    AlignChildren({0, 0, 500, 350}, c);
    EXPECT_EQ(c[0].Bounds, p.After);
    // Back to the first size: exactly where it started, no drift.
    AlignChildren({0, 0, 400, 300}, c);
    EXPECT_EQ(c[0].Bounds, (TControlBounds{10, 40, 50, 20}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnchorTable,
    ::testing::Values(AnchorCase{"right", akTop | akRight, {110, 40, 50, 20}},
                      AnchorCase{"bottom", akLeft | akBottom, {10, 90, 50, 20}},
                      AnchorCase{"right_bottom", akRight | akBottom, {110, 90, 50, 20}},
                      AnchorCase{"stretch_horizontally", akLeft | akTop | akRight, {10, 40, 150, 20}},
                      AnchorCase{"stretch_both", akLeft | akTop | akRight | akBottom, {10, 40, 150, 70}},
                      // Neither side: the centre keeps its proportion (35 of 400 → 43.75 of
                      // 500, rounded 44, less half the width; 50 of 300 → 58.33 → 58 less 10).
                      AnchorCase{"centred", 0, {19, 48, 50, 20}},
                      AnchorCase{"left_top_only", akLeft | akTop, {10, 40, 50, 20}}),
    [](const ::testing::TestParamInfo<AnchorCase>& info) { return info.param.Name; });

TEST(AlignLayout, StretchedControlShrinksToZeroAndGrowsBack) {
    std::vector<TLayoutControl> c = {Ctl(alNone, {10, 10, 50, 20}, 0)};
    SetControlBounds(c[0], c[0].Bounds, 400, 300);
    c[0].Anchors = akLeft | akTop | akRight | akBottom;
    AlignChildren({0, 0, 300, 250}, c);  // 100 narrower than the room around it
    EXPECT_EQ(c[0].Bounds.Width, 0);
    EXPECT_EQ(c[0].Bounds.Height, 0);
    AlignChildren({0, 0, 400, 300}, c);
    EXPECT_EQ(c[0].Bounds, (TControlBounds{10, 10, 50, 20}));
}

TEST(AlignLayout, SettingBoundsRetakesAnchorReference) {
    std::vector<TLayoutControl> c = {Ctl(alNone, {10, 10, 50, 20}, 0)};
    c[0].Anchors = akTop | akRight;
    AlignChildren({0, 0, 400, 300}, c);
    AlignChildren({0, 0, 500, 300}, c);
    EXPECT_EQ(c[0].Bounds.Left, 110);
    // Placed by code at 200 in the 500 wide parent: 250 from the right edge.
    SetControlBounds(c[0], {200, 10, 50, 20}, 500, 300);
    AlignChildren({0, 0, 600, 300}, c);
    EXPECT_EQ(c[0].Bounds.Left, 300);
}

// A reference taken while the parent had no size yet would move the control
// by the whole parent size later; it is taken again once there is a size.
TEST(AlignLayout, ReferenceAgainstEmptyParentRetaken) {
    std::vector<TLayoutControl> c = {Ctl(alNone, {10, 10, 50, 20}, 0)};
    c[0].Anchors = akTop | akRight;
    AlignChildren({0, 0, 0, 0}, c);
    AlignChildren({0, 0, 400, 300}, c);
    EXPECT_EQ(c[0].Bounds.Left, 10);
    AlignChildren({0, 0, 450, 300}, c);
    EXPECT_EQ(c[0].Bounds.Left, 60);
}

TEST(AlignLayout, HiddenAnchoredControlStillFollows) {
    std::vector<TLayoutControl> c = {Ctl(alNone, {10, 10, 50, 20}, 0, false)};
    c[0].Anchors = akTop | akRight;
    AlignChildren({0, 0, 400, 300}, c);
    AlignChildren({0, 0, 420, 300}, c);
    EXPECT_EQ(c[0].Bounds.Left, 30);
}

// An aligned control made non-aligned keeps its place and anchors from there.
TEST(AlignLayout, AlignedControlAnchorsFromItsPlace) {
    std::vector<TLayoutControl> c = {Ctl(alRight, {0, 0, 40, 10}, 0)};
    c[0].Anchors = akTop | akRight;
    AlignChildren({0, 0, 300, 200}, c);
    EXPECT_EQ(c[0].Bounds, (TControlBounds{260, 0, 40, 200}));
    c[0].Align = alNone;
    AlignChildren({0, 0, 350, 200}, c);
    EXPECT_EQ(c[0].Bounds, (TControlBounds{310, 0, 40, 200}));
}

}  // namespace
}  // namespace qmx
