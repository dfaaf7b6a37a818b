// What chart panels need of a window, driven through synthetic native
// events as the operator drives it: the window image (an unchanged repaint
// only shows it again; an XOR band drawn twice outside Paint restores it),
// a rounded window region, a transparent window for Color clNone, mouse
// enter/leave and the wheel (handled where it is, or climbing to the form),
// the combo's after-paint hook, hover state and drop-down width, and the
// panel without published Alignment and BorderStyle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/rtl/typinfo.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

using namespace test_input;

// The form and the panels on it get clearly different colours, so a single grabbed pixel tells
// which of the two windows shows at that point.
constexpr TColor kFormColor = RGB(200, 30, 30);
constexpr TColor kPanelColor = RGB(20, 40, 220);

// A control painting stripes in four colours, counting its Paint calls.
class TStripes : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Starts at 0 and grows by one per Paint; the tests compare it with a value read earlier,
    // since showing the form may already have painted.
    int Paints = 0;
    void Paint() override {
        ++Paints;
        const TColor colours[] = {RGB(250, 250, 250), RGB(0, 160, 0), RGB(30, 30, 30), RGB(240, 200, 0)};
        // Multiplying before dividing makes the last stripe end exactly at the width. At width 200
        // the stripes start at 0, 50, 100 and 150, so x = 10 falls in the first and x = 60 in the
        // second.
        for (int i = 0; i < 4; ++i) {
            Canvas().Brush().SetColor(colours[i]);
            Canvas().FillRect(Rect(i * GetWidth() / 4, 0, (i + 1) * GetWidth() / 4, GetHeight()));
        }
    }
};

// Draws only a small green square in the middle.
class TSquare : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // The rest of the client area is left alone on purpose: in a 100 by 80 control the pixel 5,5
    // shows the background and 50,40 shows the square.
    void Paint() override {
        Canvas().Brush().SetColor(RGB(0, 200, 0));
        Canvas().FillRect(Rect(40, 30, 60, 50));
    }
};

class WindowSupportTest : public ::testing::Test {
protected:
    // The session before the application of the fixture.
    static void SetUpTestSuite() { test::EnsureGuiSession(); }
    void SetUp() override {
        // The application is passed as owner, and the fixture itself never deletes the form.
        form = new TForm(&app);
        form->SetBounds(0, 0, 320, 240);
        form->SetColor(kFormColor);
    }
    // Pending events are processed before returning, so that pixels and paint counts read
    // afterwards reflect the shown window.
    void ShowForm() {
        form->Show();
        ProcessEvents();
    }
    // A member, so it is constructed with the fixture object before SetUp runs. That is why the
    // session is started in SetUpTestSuite, which runs before the first fixture object exists;
    // SetUp would be too late.
    TApplication app;
    TForm* form = nullptr;
};

// ---- window image -------------------------------------------------------------------------

TEST_F(WindowSupportTest, UnchangedRepaintOnlyShowsTheImageAgain) {
    auto* c = MakeControl<TStripes>(form, form, "Stripes", 10, 10, 200, 100);
    ShowForm();
    c->Repaint();
    // The baseline is taken after the explicit repaint. Only differences from it are checked,
    // apart from the rule that one peer paint means exactly one call of Paint.
    const int paints = c->Paints, peerPaints = c->PeerPaintCount(), blits = c->PeerBlitCount();
    ASSERT_GE(paints, 1);
    EXPECT_EQ(peerPaints, paints);

    // Exposures: blitted, not painted.
    for (int i = 0; i < 3; ++i) SendExpose(*c);
    EXPECT_EQ(c->Paints, paints);
    EXPECT_EQ(c->PeerBlitCount(), blits + 3);
    EXPECT_EQ(GrabPixel(*c, 10, 50), RGB(250, 250, 250));
    EXPECT_EQ(GrabPixel(*c, 60, 50), RGB(0, 160, 0));

    // What changes the picture paints again: invalidation, a new size, a new colour.
    struct Step {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing;
        // each gets the control as its argument.
        void (*change)(TStripes&);
    };
    const Step steps[] = {
        {"invalidate", [](TStripes& s) { s.Invalidate(); }},
        {"resize", [](TStripes& s) { s.SetWidth(180); }},
        {"colour", [](TStripes& s) { s.SetColor(clWhite); }},
        {"disable", [](TStripes& s) { s.SetEnabled(false); }},
    };
    // The steps add up on the same control: after "resize" it stays 180 wide, for instance. The
    // count is therefore read again in each round. Exactly one more Paint is wanted, so the change
    // and the exposure after it must not paint twice, and the new colour must paint even though
    // the stripes cover the whole background.
    for (const Step& step : steps) {
        const int before = c->Paints;
        step.change(*c);
        SendExpose(*c);
        EXPECT_EQ(c->Paints, before + 1) << step.what;
    }
}

// A Paint that invalidates (a chart whose drawing changed a setting) is
// painted again on the next request, not lost.
class TSelfInvalidating : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    int Paints = 0;
    void Paint() override {
        // Only the first call invalidates. Doing so on every call would ask for another painting
        // each time and never settle.
        if (++Paints == 1) Invalidate();
        // Red belongs to the first painting and blue to the later ones, so a blue pixel proves
        // that the second painting reached the screen as well as the counter.
        Canvas().Brush().SetColor(Paints == 1 ? RGB(255, 0, 0) : RGB(0, 0, 255));
        Canvas().FillRect(ClientRect());
    }
};

TEST_F(WindowSupportTest, InvalidationDuringPaintIsKept) {
    auto* c = MakeControl<TSelfInvalidating>(form, form, "Self", 10, 10, 50, 50);
    ShowForm();
    SendExpose(*c);
    ProcessEvents();
    EXPECT_GE(c->Paints, 2);
    EXPECT_EQ(GrabPixel(*c, 5, 5), RGB(0, 0, 255));
}

TEST_F(WindowSupportTest, XorBandDrawnTwiceOutsidePaintRestoresTheImage) {
    auto* c = MakeControl<TStripes>(form, form, "Stripes", 10, 10, 200, 100);
    ShowForm();
    c->Repaint();
    std::vector<TColor> before;
    // Stored row by row, so pixel x,y of the 200 wide control is at index y * 200 + x; 15,50 is at
    // 10015.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) before.push_back(c->WindowImagePixel(x, y));
    const int paints = c->Paints;

    auto band = [&] {
        TCanvas& w = c->WindowCanvas();
        // This mode writes NOT (pen XOR pixel), which is its own inverse: the same rectangle with
        // the same pen gives every pixel its old value back. The pen works out as RGB(250, 250,
        // 250). Over the first stripe, of the same colour, the line becomes 255, 255, 255; over
        // the green 0, 160, 0 it becomes 5, 165, 5.
        w.Pen().SetMode(pmNotXor);
        w.Pen().SetColor(RGB(255, 255, 255) ^ (0xFFFFFF - RGB(250, 250, 250)));
        // Without a clear brush the rectangle would also fill its inside, not just draw the
        // outline.
        w.Brush().SetStyle(bsClear);
        w.Rectangle(15, 20, 120, 80);
    };
    band();
    // Drawn on the image and shown at once, without a Paint.
    EXPECT_NE(c->WindowImagePixel(15, 50), before[50 * 200 + 15]);
    ProcessEvents();
    EXPECT_EQ(GrabPixel(*c, 15, 50), c->WindowImagePixel(15, 50));
    // 70,20 is on the top edge of the band where it crosses the green stripe, which covers x from
    // 50 up to 100.
    EXPECT_NE(GrabPixel(*c, 70, 20), RGB(0, 160, 0));
    band();
    ProcessEvents();
    std::vector<TColor> after;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) after.push_back(c->WindowImagePixel(x, y));
    EXPECT_EQ(after, before);
    EXPECT_EQ(GrabPixel(*c, 70, 20), RGB(0, 160, 0));
    // An unchanged count shows that the second band restored the picture, and not a repaint that
    // happened to hide it.
    EXPECT_EQ(c->Paints, paints);
}

TEST_F(WindowSupportTest, WindowCanvasIsValidWithoutAParentOrPaint) {
    // Serves as owner only; the control never gets a parent and is never shown.
    TComponent owner(nullptr);
    auto* c = new TStripes(&owner);
    c->SetBounds(0, 0, 30, 20);
    TCanvas& w = c->WindowCanvas();
    w.Brush().SetColor(RGB(1, 2, 3));
    w.FillRect(Rect(0, 0, 5, 5));
    EXPECT_EQ(c->WindowImagePixel(2, 2), RGB(1, 2, 3));
    // The control is 30 wide, so valid x run from 0 to 29 and 30 is the first one outside. Reading
    // there gives CLR_INVALID and does not throw.
    EXPECT_EQ(c->WindowImagePixel(30, 0), CLR_INVALID);
    // Canvas is usable only during Paint, while WindowCanvas above works at any time; code drawing
    // outside Paint has to use the latter.
    EXPECT_THROW(c->Canvas(), EInvalidOperation);
}

// ---- window region and transparency ----------------------------------------------------------

TEST_F(WindowSupportTest, RoundedRegionLeavesTheCornersToTheParent) {
    auto* p = MakeControl<TPanel>(form, form, "Panel", 20, 20, 160, 100);
    // A bevel would draw along the edges, where the probes 80,1 and 1,50 expect the plain panel
    // colour.
    p->SetBevelOuter(bvNone);
    p->SetColor(kPanelColor);
    // Corner ellipses of 60 by 60 give a radius of 30. For the corner at the top left the centre
    // is 30,30; the probe 1,1 is 29 away in both directions, and 841 + 841 is more than 900, so it
    // lies outside.
    const TRegion round = TRegion::FromRoundRect(Rect(0, 0, 160, 100), 60, 60);
    p->SetWindowRegion(&round);
    ShowForm();
    EXPECT_TRUE(p->HasWindowRegion());
    struct Probe {
        int x, y;
        bool inside;
    };
    // Four points just inside the bounding corners, then the middle, two points beside straight
    // edges and the centre of one corner arc.
    const Probe probes[] = {{1, 1, false},  {158, 1, false}, {1, 98, false}, {158, 98, false},
                            {80, 50, true}, {80, 1, true},   {1, 50, true},  {30, 30, true}};
    for (const Probe& k : probes) {
        EXPECT_EQ(p->WindowRegionContains(k.x, k.y), k.inside) << k.x << "," << k.y;
        EXPECT_EQ(GrabPixel(*p, k.x, k.y), k.inside ? kPanelColor : kFormColor) << k.x << "," << k.y;
    }
    // A null region takes the rounding away, and the corner that showed the form then shows the
    // panel.
    p->SetWindowRegion(nullptr);
    EXPECT_FALSE(p->HasWindowRegion());
    ProcessEvents();
    EXPECT_EQ(GrabPixel(*p, 1, 1), kPanelColor);
}

TEST_F(WindowSupportTest, ColorNoneLetsTheParentShowWherePaintDrawsNothing) {
    auto* clear = MakeControl<TSquare>(form, form, "Clear", 10, 10, 100, 80);
    // Both controls are of the same class and differ only in Color, so any difference at 5,5 comes
    // from clNone.
    clear->SetColor(clNone);
    auto* opaque = MakeControl<TSquare>(form, form, "Opaque", 150, 10, 100, 80);
    opaque->SetColor(clWhite);
    ShowForm();
    EXPECT_EQ(GrabPixel(*clear, 5, 5), kFormColor);
    EXPECT_EQ(GrabPixel(*clear, 50, 40), RGB(0, 200, 0));
    EXPECT_EQ(GrabPixel(*opaque, 5, 5), RGB(255, 255, 255));
    EXPECT_EQ(GrabPixel(*opaque, 50, 40), RGB(0, 200, 0));
    // Back to a colour: opaque again.
    clear->SetColor(clWhite);
    ProcessEvents();
    EXPECT_EQ(GrabPixel(*clear, 5, 5), RGB(255, 255, 255));
}

// ---- mouse, wheel and keys -------------------------------------------------------------------

TEST_F(WindowSupportTest, MouseEnterLeaveAndButtonsReachTheHandlers) {
    auto* p = MakeControl<TPanel>(form, form, "Panel", 20, 20, 160, 100);
    ShowForm();
    // The handlers are set after the form is shown and the list is compared as a whole, so a
    // missing, extra or reordered event fails the test.
    std::vector<std::string> seen;
    p->OnMouseEnter = [&](TObject&) { seen.push_back("enter"); };
    p->OnMouseLeave = [&](TObject&) { seen.push_back("leave"); };
    p->OnMouseDown = [&](TObject&, TMouseButton b, TShiftState s, int x, int y) {
        // The button is written as its enum number, which makes mbLeft 0 and mbRight 1 in the
        // expected strings.
        seen.push_back("down " + std::to_string(b) + (s.Contains(ssShift) ? " shift " : " ") + std::to_string(x) + "," +
                       std::to_string(y));
    };
    p->OnMouseMove = [&](TObject&, TShiftState s, int x, int y) {
        seen.push_back(std::string("move") + (s.Contains(ssLeft) ? " left " : " ") + std::to_string(x) + "," +
                       std::to_string(y));
    };
    p->OnMouseUp = [&](TObject&, TMouseButton b, TShiftState, int x, int y) {
        seen.push_back("up " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    SendEnter(*p, 5, 5);
    SendMouseDown(*p, mbRight, TShiftState{ssShift}, 10, 12);
    SendMouseMove(*p, mbLeft, TShiftState{ssLeft}, 30, 40);
    SendMouseUp(*p, mbLeft, {}, 31, 41);
    SendLeave(*p);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"enter", "down 1 shift 10,12", "move left 30,40", "up 0 31,41", "leave"}));
}

TEST_F(WindowSupportTest, WheelIsHandledWhereItIsOrClimbsToTheForm) {
    auto* outer = MakeControl<TPanel>(form, form, "Outer", 10, 10, 250, 180);
    // Owned by the form but parented to the outer panel; the wheel climbs along parents, from
    // inner to outer to form.
    auto* inner = MakeControl<TPanel>(form, outer, "Inner", 10, 10, 150, 100);
    ShowForm();
    struct Case {
        const char* what;
        bool wheelHandles;  // the inner OnMouseWheel sets handled
        bool upDownHandles;  // the inner OnMouseWheelUp/Down set handled
        int delta;
        std::vector<std::string> want;
    };
    // The order at one control is OnMouseWheel first, then OnMouseWheelUp for a positive delta or
    // OnMouseWheelDown for a negative one, and only then the parent. A delta of 240 still gives a
    // single "inner up".
    const Case cases[] = {
        {"wheel handler takes it", true, true, -120, {"inner wheel -120"}},
        {"down handler", false, true, -120, {"inner wheel -120", "inner down"}},
        {"up handler", false, true, 240, {"inner wheel 240", "inner up"}},
        {"unhandled climbs",
         false,
         false,
         -120,
         {"inner wheel -120", "inner down", "outer wheel -120", "form wheel -120"}},
    };
    for (const Case& k : cases) {
        // The handlers capture this list, the point and the case by reference, and all of them
        // live for one round only. They must therefore be assigned again in each round before a
        // wheel event is sent.
        std::vector<std::string> seen;
        TPoint at;
        inner->OnMouseWheel = [&](TObject&, TShiftState s, int d, TPoint pos, bool& handled) {
            seen.push_back("inner wheel " + std::to_string(d));
            EXPECT_TRUE(s.Contains(ssCtrl));
            at = pos;
            handled = k.wheelHandles;
        };
        inner->OnMouseWheelDown = [&](TObject&, TShiftState, TPoint, bool& handled) {
            seen.push_back("inner down");
            handled = k.upDownHandles;
        };
        inner->OnMouseWheelUp = [&](TObject&, TShiftState, TPoint, bool& handled) {
            seen.push_back("inner up");
            handled = k.upDownHandles;
        };
        outer->OnMouseWheel = [&](TObject&, TShiftState, int d, TPoint, bool&) {
            // Leaves handled untouched, which counts as not handled, so the event goes on to the
            // form.
            seen.push_back("outer wheel " + std::to_string(d));
        };
        form->OnMouseWheel = [&](TObject&, TShiftState, int d, TPoint pos, bool& handled) {
            seen.push_back("form wheel " + std::to_string(d));
            EXPECT_EQ(pos, inner->ClientToScreen(TPoint{20, 30}));
            // Ends the climb, and makes the direct call of MouseWheelHandler below return true in
            // the last case too.
            handled = true;
        };
        SendWheel(*inner, k.delta, TShiftState{ssCtrl}, 20, 30);
        EXPECT_EQ(seen, k.want) << k.what;
        // The position is in screen coordinates.
        EXPECT_EQ(at, inner->ClientToScreen(TPoint{20, 30})) << k.what;
        // The same climb in code.
        seen.clear();
        EXPECT_EQ(inner->MouseWheelHandler(TShiftState{ssCtrl}, k.delta, inner->ClientToScreen(TPoint{20, 30})), true);
        EXPECT_EQ(seen, k.want) << k.what << " (in code)";
    }
}

TEST_F(WindowSupportTest, KeysReachTheFocusedControl) {
    auto* edit = MakeControl<TEdit>(form, form, "Edit", 10, 10, 100, 21);
    ShowForm();
    std::vector<uint16_t> keys;
    // The handler gets the key code, not the character: the first key arrives as 'A' while the
    // text receives "a".
    edit->OnKeyDown = [&](TObject&, uint16_t& key, TShiftState) { keys.push_back(key); };
    SendKey(*edit, 'A', {}, 'a');
    SendKey(*edit, vk::Left);
    SendKey(*edit, 'B', TShiftState{ssShift}, 'B');
    EXPECT_EQ(keys, (std::vector<uint16_t>{'A', vk::Left, 'B'}));
    // Left moved the caret before the "a".
    EXPECT_EQ(edit->GetText(), "Ba");
}

// ---- combo box ----------------------------------------------------------------------------

TEST_F(WindowSupportTest, ComboAfterPaintHookDrawsAFlatLookUnlessHovered) {
    auto* combo = MakeControl<TComboBox>(form, form, "Combo", 20, 20, 145, 21);
    combo->SetStyle(csDropDownList);
    int afterPaints = 0;
    // Runs after the combo has painted itself, so what it draws lies on top of the normal look.
    combo->OnAfterPaint = [&](TObject& sender, TCanvas& canvas) {
        ++afterPaints;
        auto& c = static_cast<TComboBox&>(sender);
        // Returning early while hovered leaves the combo's own border visible.
        if (c.MouseInside()) return;
        canvas.Pen().SetColor(RGB(0, 0, 255));
        canvas.Brush().SetStyle(bsClear);
        canvas.Rectangle(c.ClientRect());
    };
    ShowForm();
    EXPECT_GT(afterPaints, 0);
    EXPECT_FALSE(combo->MouseInside());
    // The combo is 145 wide, so columns 0 and 144 are its outermost ones, where the left and right
    // sides of the frame lie.
    EXPECT_EQ(GrabPixel(*combo, 0, 10), RGB(0, 0, 255));
    EXPECT_EQ(GrabPixel(*combo, 144, 10), RGB(0, 0, 255));

    std::vector<std::string> seen;
    combo->OnMouseEnter = [&](TObject&) { seen.push_back("enter"); };
    combo->OnMouseLeave = [&](TObject&) { seen.push_back("leave"); };
    // The test never invalidates the combo itself; entering and leaving must each cause the
    // repaint that swaps the two looks.
    SendEnter(*combo, 10, 10);
    ProcessEvents();
    EXPECT_TRUE(combo->MouseInside());
    EXPECT_NE(GrabPixel(*combo, 0, 10), RGB(0, 0, 255));
    SendLeave(*combo);
    ProcessEvents();
    EXPECT_FALSE(combo->MouseInside());
    EXPECT_EQ(GrabPixel(*combo, 0, 10), RGB(0, 0, 255));
    EXPECT_EQ(seen, (std::vector<std::string>{"enter", "leave"}));
}

TEST_F(WindowSupportTest, ComboDropDownIsAtLeastAsWideAsTheCombo) {
    auto* combo = MakeControl<TComboBox>(form, form, "Combo", 20, 20, 145, 21);
    struct Case {
        int set, want;
    };
    // The result is the larger of the value set and the combo's own width: 50 gives 145, 300 stays
    // 300, and 0 also gives 145. The getter returns this effective width, not the number that was
    // set.
    const Case cases[] = {{0, 145}, {300, 300}, {50, 145}, {145, 145}};
    // The button sits inside the combo at its right edge.
    const TRect button = combo->DropDownButtonRect();
    EXPECT_FALSE(button.IsEmpty());
    EXPECT_GE(button.Left, 145 / 2);
    EXPECT_LE(button.Right, 145);
    // The button may stop up to four pixels short of the right edge, that is at 141 or later,
    // which leaves room for a border.
    EXPECT_GE(button.Right, 145 - 4);
    EXPECT_GE(button.Top, 0);
    EXPECT_LE(button.Bottom, 21);
    for (const Case& k : cases) {
        combo->SetDropDownWidth(k.set);
        EXPECT_EQ(combo->GetDropDownWidth(), k.want) << k.set;
        EXPECT_EQ(combo->PeerDropDownWidth(), k.want) << k.set;
    }
}

// ---- panels ----------------------------------------------------------------------------

class TBarePanel : public TCustomPanel {
public:
    using TCustomPanel::TCustomPanel;
};

TEST_F(WindowSupportTest, CustomPanelPublishesNeitherAlignmentNorBorderStyle) {
    auto* bare = MakeControl<TBarePanel>(form, form, "Chart1", 0, 0, 100, 50);
    auto* panel = MakeControl<TPanel>(form, form, "Panel1", 0, 60, 100, 50);
    // TBarePanel adds nothing of its own, so it stands for TCustomPanel here. A null result means
    // the property is not published; the same names must be found on TPanel.
    for (const char* name : {"Alignment", "BorderStyle", "BevelOuter"}) {
        EXPECT_EQ(GetPropInfo(*bare, name), nullptr) << name;
        EXPECT_NE(GetPropInfo(*panel, name), nullptr) << name;
    }
    // The panel of forms streams as before: its own properties in the same
    // order after those of every custom control; the custom panel adds none.
    EXPECT_TRUE(TCustomPanel::StaticClassInfo().OwnProps().empty());
    std::vector<std::string> own;
    for (const TPropInfo& p : TPanel::StaticClassInfo().OwnProps()) own.push_back(p.Name);
    // The sequence is compared as well as the names, so reordering the published properties of
    // TPanel fails here.
    EXPECT_EQ(own,
              (std::vector<std::string>{"Alignment", "BevelInner", "BevelOuter", "BevelWidth", "BorderWidth",
                                        "BorderStyle", "Color", "Font"}));
    // The total must be the properties of TCustomControl plus the eight above; a property
    // published by a class in between would break the sum.
    EXPECT_EQ(TPanel::StaticClassInfo().Props().size(), TCustomControl::StaticClassInfo().Props().size() + own.size());
    // A name never becomes the caption.
    EXPECT_EQ(bare->GetCaption(), "");
    EXPECT_EQ(panel->GetCaption(), "");
    // The bevels still work unpublished.
    bare->SetBorderStyle(bsSingle);
    EXPECT_EQ(bare->GetBorderStyle(), bsSingle);
}

}  // namespace
}  // namespace qmx
