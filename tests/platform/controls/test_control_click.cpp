// The operator's click on a control, driven through the peers as the mouse
// is: the left button pressed and let go over the same control clicks it,
// whatever its class, and only once however the classes with a click of
// their own (buttons, lists) make theirs.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/controls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

using test_input::SendDoubleClick;
using test_input::SendMouseDown;
using test_input::SendMouseMove;
using test_input::SendMouseMoveOver;
using test_input::SendMouseUp;
using test_input::SendMouseUpOver;

class ClickTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureGuiSession();
        app = std::make_unique<TApplication>();
        form = new TForm(app.get());
        form->SetBounds(20, 20, 400, 300);
        form->SetName("Form");
    }
    // Counts the clicks and double clicks of a control in the log.
    template <class C>
    C* Watched(C* c) {
        c->OnClick = [this, c](TObject& sender) {
            EXPECT_EQ(&sender, c);
            log.push_back(c->GetName() + " click");
        };
        c->OnDblClick = [this, c](TObject&) { log.push_back(c->GetName() + " dblclick"); };
        return c;
    }
    std::unique_ptr<TApplication> app;
    TForm* form = nullptr;
    std::vector<std::string> log;
};

using TLog = std::vector<std::string>;

// Each gesture on each kind of control that has no click of its own: a
// windowed panel, a painted graphic control, a picture, a label.
TEST_F(ClickTest, PressAndReleaseOverTheSameControlClickIt) {
    struct Gesture {
        const char* name;
        std::function<void(TControl&)> act;
        TLog expected;  // with "C" for the control's name
    };
    const std::vector<Gesture> gestures = {
        {"left press and release",
         [](TControl& c) {
             SendMouseDown(c, mbLeft, {}, 10, 10);
             SendMouseUp(c, mbLeft, {}, 12, 11);
         },
         {"C click"}},
        {"moved inside before the release",
         [](TControl& c) {
             SendMouseDown(c, mbLeft, {}, 10, 10);
             SendMouseMove(c, mbLeft, {ssLeft}, 30, 20);
             SendMouseUp(c, mbLeft, {}, 30, 20);
         },
         {"C click"}},
        {"released outside",
         [](TControl& c) {
             SendMouseDown(c, mbLeft, {}, 10, 10);
             SendMouseMove(c, mbLeft, {ssLeft}, c.GetWidth() + 5, 10);
             SendMouseUp(c, mbLeft, {}, c.GetWidth() + 5, 10);
         },
         {}},
        {"released left of it",
         [](TControl& c) {
             SendMouseDown(c, mbLeft, {}, 10, 10);
             SendMouseUp(c, mbLeft, {}, -1, 10);
         },
         {}},
        {"right button",
         [](TControl& c) {
             SendMouseDown(c, mbRight, {}, 10, 10);
             SendMouseUp(c, mbRight, {}, 10, 10);
         },
         {}},
        {"middle button",
         [](TControl& c) {
             SendMouseDown(c, mbMiddle, {}, 10, 10);
             SendMouseUp(c, mbMiddle, {}, 10, 10);
         },
         {}},
        {"release without a press", [](TControl& c) { SendMouseUp(c, mbLeft, {}, 10, 10); }, {}},
        {"right released while the left is held",
         [](TControl& c) {
             SendMouseDown(c, mbLeft, {}, 10, 10);
             SendMouseDown(c, mbRight, {ssLeft}, 10, 10);
             SendMouseUp(c, mbRight, {ssLeft}, 10, 10);
             SendMouseUp(c, mbLeft, {}, 10, 10);
         },
         {"C click"}},
        // The runtime's double click comes in place of the second press: the
        // first release clicked, the second does not click again.
        {"double click",
         [](TControl& c) {
             SendMouseDown(c, mbLeft, {}, 10, 10);
             SendMouseUp(c, mbLeft, {}, 10, 10);
             SendDoubleClick(c, mbLeft, {}, 10, 10);
             SendMouseUp(c, mbLeft, {}, 10, 10);
         },
         {"C click", "C dblclick"}},
        {"a press after a double click clicks again",
         [](TControl& c) {
             SendDoubleClick(c, mbLeft, {}, 10, 10);
             SendMouseUp(c, mbLeft, {}, 10, 10);
             SendMouseDown(c, mbLeft, {}, 10, 10);
             SendMouseUp(c, mbLeft, {}, 10, 10);
         },
         {"C dblclick", "C click"}},
    };
    using TMake = std::function<TControl*(TForm*)>;
    const std::vector<std::pair<const char*, TMake>> kinds = {
        {"TPanel", [](TForm* f) { return MakeControl<TPanel>(f, f, "C", 50, 50, 100, 80); }},
        {"TPaintBox", [](TForm* f) { return MakeControl<TPaintBox>(f, f, "C", 50, 50, 100, 80); }},
        {"TImage", [](TForm* f) { return MakeControl<TImage>(f, f, "C", 50, 50, 100, 80); }},
        {"TCustomControl", [](TForm* f) { return MakeControl<TCustomControl>(f, f, "C", 50, 50, 100, 80); }},
        {"TLabel",
         [](TForm* f) {
             auto* l = MakeControl<TLabel>(f, f, "C", 50, 50, 100, 80);
             l->SetAutoSize(false);
             l->SetBounds(50, 50, 100, 80);
             return l;
         }},
    };
    for (const auto& [kind, make] : kinds)
        for (const Gesture& g : gestures) {
            SCOPED_TRACE(std::string(kind) + ": " + g.name);
            TControl* c = Watched(make(form));
            log.clear();
            g.act(*c);
            EXPECT_EQ(log, g.expected);
            delete c;
        }
}

// Pressed on one control, dragged and let go over another: neither is
// clicked (the release belongs to the first, outside it); a container hears
// neither its child's buttons nor its click.
TEST_F(ClickTest, ReleaseOverAnotherControlClicksNeither) {
    auto* a = Watched(MakeControl<TPanel>(form, form, "A", 0, 0, 100, 100));
    auto* b = Watched(MakeControl<TPanel>(form, form, "B", 150, 0, 100, 100));
    auto* child = Watched(MakeControl<TPaintBox>(form, b, "Child", 10, 10, 50, 50));
    form->Show();
    SendMouseDown(*a, mbLeft, {}, 50, 50);
    SendMouseMoveOver(*a, *b, {ssLeft}, 20, 20);
    SendMouseUpOver(*a, mbLeft, *b, {}, 20, 20);
    EXPECT_EQ(log, TLog{});

    b->OnMouseDown = [this](TObject&, TMouseButton, TShiftState, int, int) { log.push_back("B down"); };
    b->OnMouseUp = [this](TObject&, TMouseButton, TShiftState, int, int) { log.push_back("B up"); };
    SendMouseDown(*child, mbLeft, {}, 5, 5);
    SendMouseUp(*child, mbLeft, {}, 5, 5);
    SendDoubleClick(*child, mbLeft, {}, 5, 5);
    SendMouseUp(*child, mbLeft, {}, 5, 5);
    EXPECT_EQ(log, (TLog{"Child click", "Child dblclick"}));
}

// A drag under way ends with its drop, not with a click; a release before a
// drag with a threshold began is a plain click.
TEST_F(ClickTest, ADragIsNoClick) {
    auto* source = Watched(MakeControl<TPanel>(form, form, "Source", 0, 0, 100, 100));
    MakeControl<TPanel>(form, form, "Target", 150, 0, 100, 100);
    bool immediate = true;
    source->OnMouseDown = [&](TObject&, TMouseButton button, TShiftState, int, int) {
        if (button == mbLeft) source->BeginDrag(immediate, 5);
    };
    form->Show();
    SendMouseDown(*source, mbLeft, {}, 50, 50);
    SendMouseUp(*source, mbLeft, {}, 50, 50);
    EXPECT_EQ(log, TLog{});
    immediate = false;
    SendMouseDown(*source, mbLeft, {}, 50, 50);
    SendMouseUp(*source, mbLeft, {}, 51, 50);
    EXPECT_EQ(log, TLog{"Source click"});
}

// Classes whose click comes from their own handling click once per press
// and release, never a second time through the common path.
TEST_F(ClickTest, ControlsWithAClickOfTheirOwnClickOnce) {
    auto* button = Watched(MakeControl<TButton>(form, form, "Button", 0, 0, 80, 30));
    auto* check = Watched(MakeControl<TCheckBox>(form, form, "Check", 0, 40, 80, 30));
    auto* list = Watched(MakeControl<TListBox>(form, form, "List", 100, 0, 120, 100));
    list->Items().Add("one");
    list->Items().Add("two");
    auto* group = Watched(MakeControl<TRadioGroup>(form, form, "Group", 230, 0, 150, 120));
    group->Items().Add("first");
    group->Items().Add("second");
    form->Show();
    for (TControl* c : std::initializer_list<TControl*>{button, check, list, group}) {
        SCOPED_TRACE(c->GetName());
        log.clear();
        SendMouseDown(*c, mbLeft, {}, 10, 15);
        SendMouseUp(*c, mbLeft, {}, 10, 15);
        if (c == group) EXPECT_EQ(log, TLog{});  // on its frame, on no choice
        else EXPECT_EQ(log, TLog{c->GetName() + " click"});
    }
}

}  // namespace
}  // namespace qmx
