// Controls and their widget peers: parents, alignment on resize, anchors,
// visibility, painting through the canvas and the operator's input.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/controls/controls.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

// Builds small trees of controls under a stack-allocated owner, changes bounds, alignment,
// visibility or lifetime, and checks the result in the control and, for layout, also in its peer.
// Layout tests set up the children first and then resize the parent or a child, so the expected
// rectangles come from the alignment or anchor pass. The last two tests call the painting and
// input methods directly, without a window being shown. Rectangles are written as left, top,
// right, bottom.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureGuiSession(); }
};

TEST_F(ControlsTest, AlignedChildrenFollowTheParentsResize) {
    TComponent owner(nullptr);
    auto* parent = new TCustomControl(&owner);
    parent->SetBounds(0, 0, 400, 300);
    auto* top = new TCustomControl(&owner);
    top->SetParent(parent);
    top->SetHeight(40);
    top->SetAlign(alTop);
    auto* left = new TCustomControl(&owner);
    left->SetParent(parent);
    left->SetWidth(100);
    left->SetAlign(alLeft);
    auto* client = new TCustomControl(&owner);
    client->SetParent(parent);
    client->SetAlign(alClient);
    int clientResizes = 0;
    // Attached after the children have been placed, so the count covers only the resize below.
    client->OnResize = [&](TObject&) { ++clientResizes; };

    // The top control keeps its height of 40 and takes the full width, the left one keeps its
    // width of 100 and takes the height below that, and the client gets the rest. Width and height
    // both change here, yet the client must report a single resize.
    parent->SetBounds(0, 0, 500, 360);
    EXPECT_EQ(top->BoundsRect(), (TRect{0, 0, 500, 40}));
    EXPECT_EQ(left->BoundsRect(), (TRect{0, 40, 100, 360}));
    EXPECT_EQ(client->BoundsRect(), (TRect{100, 40, 500, 360}));
    EXPECT_EQ(clientResizes, 1);
    // The peer shows the same geometry.
    EXPECT_EQ(client->PeerBoundsRect(), (TRect{100, 40, 500, 360}));

    // Hiding the top one gives its room to the others.
    top->SetVisible(false);
    // The left control moves up by the 40 that were freed, although neither it nor the parent was
    // resized.
    EXPECT_EQ(left->BoundsRect(), (TRect{0, 0, 100, 360}));
    EXPECT_FALSE(top->PeerVisible());
    EXPECT_TRUE(left->PeerVisible());
}

// An aligned control that changes its own height (a label growing a line)
// keeps the place its alignment gives it: its peer takes the new height too,
// and the control below moves down by it.
TEST_F(ControlsTest, AnAlignedControlsOwnNewHeightReachesItsPeer) {
    TComponent owner(nullptr);
    auto* parent = new TCustomControl(&owner);
    parent->SetBounds(0, 0, 400, 300);
    auto* top = new TCustomControl(&owner);
    top->SetParent(parent);
    top->SetHeight(20);
    top->SetAlign(alTop);
    auto* client = new TCustomControl(&owner);
    client->SetParent(parent);
    client->SetAlign(alClient);
    int topResizes = 0;
    top->OnResize = [&](TObject&) { ++topResizes; };

    // Only the height differs from the current bounds: 20 becomes 44. The client's top edge must
    // follow to 44 while its bottom stays at the parent's 300.
    top->SetBounds(top->GetLeft(), top->GetTop(), top->GetWidth(), 44);
    EXPECT_EQ(top->BoundsRect(), (TRect{0, 0, 400, 44}));
    EXPECT_EQ(top->PeerBoundsRect(), (TRect{0, 0, 400, 44}));
    EXPECT_EQ(topResizes, 1);
    EXPECT_EQ(client->PeerBoundsRect(), (TRect{0, 44, 400, 300}));
    // Asked for a width the alignment overrides, it keeps the parent's.
    top->SetBounds(0, 0, 120, 44);
    EXPECT_EQ(top->PeerBoundsRect(), (TRect{0, 0, 400, 44}));
}

TEST_F(ControlsTest, AnchoredChildKeepsItsDistanceToTheRightEdge) {
    TComponent owner(nullptr);
    auto* parent = new TCustomControl(&owner);
    parent->SetBounds(0, 0, 300, 200);
    auto* button = new TCustomControl(&owner);
    button->SetParent(parent);
    button->SetBounds(220, 160, 70, 30);
    // The distances kept are 300 - 290 = 10 on the right and 200 - 190 = 10 at the bottom. Without
    // the left and top anchors the control moves and keeps its size: 400 - 10 - 70 = 320 and 260 -
    // 10 - 30 = 220.
    button->SetAnchors(akRight | akBottom);
    parent->SetBounds(0, 0, 400, 260);
    EXPECT_EQ(button->BoundsRect(), (TRect{320, 220, 390, 250}));
}

TEST_F(ControlsTest, DestroyingAParentFreesItsChildrenWhoeverOwnsThem) {
    TComponent owner(nullptr);
    auto* parent = new TCustomControl(&owner);
    auto* child = new TCustomControl(&owner);
    child->SetParent(parent);
    child->SetName("Child");
    EXPECT_EQ(owner.ComponentCount(), 2);
    // The child belongs to the owner, not to the parent, but it dies with the parent and leaves
    // the owner's list and name lookup as well. The child pointer must not be used after this.
    delete parent;
    EXPECT_EQ(owner.ComponentCount(), 0);
    EXPECT_EQ(owner.FindComponent("Child"), nullptr);
}

class TBox : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Canvas() can be used here because painting is in progress; it is not available at other
    // times.
    void Paint() override {
        Canvas().Brush().SetColor(RGB(255, 0, 0));
        Canvas().FillRect(TRect{0, 0, 10, 10});
    }
};

TEST_F(ControlsTest, PaintingDrawsOnTheGivenCanvas) {
    TComponent owner(nullptr);
    auto* box = new TBox(&owner);
    auto device = CreateImageDevice(20, 20);
    TCanvas canvas(device.get());
    // Lends the box this canvas for the length of the call only, which is why Canvas() throws
    // afterwards.
    box->PaintTo(canvas);
    EXPECT_EQ(canvas.GetPixel(5, 5), RGB(255, 0, 0));
    // Outside the 10 by 10 fill, so it shows the white background.
    EXPECT_EQ(canvas.GetPixel(15, 15), RGB(255, 255, 255));
    EXPECT_THROW(box->Canvas(), EInvalidOperation);
}

TEST_F(ControlsTest, OperatorInputReachesTheHandlersSenderFirst) {
    TComponent owner(nullptr);
    auto* box = new TCustomControl(&owner);
    std::vector<std::string> seen;
    box->OnMouseDown = [&](TObject& sender, TMouseButton b, TShiftState s, int x, int y) {
        EXPECT_EQ(&sender, box);
        seen.push_back("down " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y) +
                       (s.Contains(ssShift) ? " shift" : ""));
    };
    box->OnKeyDown = [&](TObject&, uint16_t& key, TShiftState) {
        seen.push_back("key " + std::to_string(key));
        // The key is passed by reference, so zeroing it tells the caller that the handler has
        // consumed it; the check after DoKeyDown relies on that.
        key = 0;
    };
    // The button is logged as its number, so mbRight appears as 1 in the expected text.
    box->DoMouseDown(mbRight, {ssShift}, 3, 4);
    uint16_t key = vk::F5;
    box->DoKeyDown(key, {});
    EXPECT_EQ(key, 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"down 1 3,4 shift", "key 116"}));
}

}  // namespace
}  // namespace qmx
