// Dragging one control onto another of the same window, driven through the
// peers as the operator's mouse and keys are.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/controls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/test_input.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

using test_input::SendKey;
using test_input::SendMouseDown;
using test_input::SendMouseMoveOver;
using test_input::SendMouseUpOver;

// Each test plays a short script of mouse or key input against a source control and compares one
// shared log, so the order of calls across controls is checked together with their coordinates.
// The source's press handler calls BeginDrag. Until the drag has started, moves still reach the
// source; after that they go to OnDragOver of the control under the pointer. A release over an
// accepting target gives OnDragDrop on it and then OnEndDrag on the source. The send helpers take
// the pressed control first, but their coordinates are relative to the second control named.
const char* StateName(TDragState s) { return s == dsDragEnter ? "enter" : s == dsDragLeave ? "leave" : "move"; }

// A form with a source that begins a drag on every left press, and two
// panels that log what they are asked; the middle one takes the drag.
class DragTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureGuiSession();
        app = std::make_unique<TApplication>();
        form = new TForm(app.get());
        form->SetBounds(20, 20, 400, 200);
        source = MakeControl<TCustomControl>(form, form, "Source", 0, 0, 100, 100);
        taker = MakeControl<TPanel>(form, form, "Taker", 150, 0, 100, 100);
        refuser = MakeControl<TPanel>(form, form, "Refuser", 280, 0, 100, 100);
        // Both settings are read at the moment of the press, so a test has to set them before
        // SendMouseDown; a change made later counts from the next press.
        source->OnMouseDown = [this](TObject&, TMouseButton b, TShiftState, int, int) {
            log.push_back("down");
            if (b == mbLeft) source->BeginDrag(immediate, threshold);
        };
        source->OnMouseMove = [this](TObject&, TShiftState, int x, int y) {
            log.push_back("source move " + std::to_string(x) + "," + std::to_string(y));
        };
        source->OnMouseUp = [this](TObject&, TMouseButton, TShiftState, int, int) { log.push_back("source up"); };
        // Logged straight after "down" in every script: OnStartDrag runs at BeginDrag, even when
        // the pointer has yet to pass the threshold or never does.
        source->OnStartDrag = [this](TObject&) { log.push_back("start"); };
        // When no control took the drop the target is null; the cast then gives null as well and
        // the log says "none".
        source->OnEndDrag = [this](TObject&, TObject* target, int x, int y) {
            const auto* c = dynamic_cast<TComponent*>(target);
            log.push_back("end " + (c ? c->GetName() : std::string("none")) + " " + std::to_string(x) + "," +
                          std::to_string(y));
        };
        for (TPanel* p : {taker, refuser}) {
            p->OnDragOver = [this, p](TObject&, TObject& src, int x, int y, TDragState state, bool& accept) {
                EXPECT_EQ(&src, source);
                log.push_back(p->GetName() + " " + StateName(state) + " " + std::to_string(x) + "," +
                              std::to_string(y));
                // The answer is written on each call, enter and leave included, so the refuser's
                // panel never leaves a true behind from an earlier question.
                accept = p == taker;
            };
            p->OnDragDrop = [this, p](TObject&, TObject&, int x, int y) {
                log.push_back(p->GetName() + " drop " + std::to_string(x) + "," + std::to_string(y));
            };
        }
    }

    // The fixture deletes none of the raw pointers below: the form is created with the application
    // as its owner, and the three controls with the form as theirs.
    std::unique_ptr<TApplication> app;
    TForm* form = nullptr;
    TCustomControl* source = nullptr;
    TPanel* taker = nullptr;
    TPanel* refuser = nullptr;
    bool immediate = false;
    // With -1 a move of 5 pixels does not yet start the drag, while a move across to another panel
    // does.
    int threshold = -1;
    std::vector<std::string> log;
};

TEST_F(DragTest, DropOnAControlThatTakesIt) {
    SendMouseDown(*source, mbLeft, {}, 10, 10);
    SendMouseMoveOver(*source, *source, {ssLeft}, 14, 13);  // within the threshold: still the control's
    // The first move past the threshold gives the new target two calls at the same point, an enter
    // and then a move.
    SendMouseMoveOver(*source, *taker, {ssLeft}, 20, 30);
    SendMouseMoveOver(*source, *taker, {ssLeft}, 25, 30);
    // The release lies at a new point, so the taker is asked once more at 40,50. It then hears the
    // leave before the drop, and the source hears the end last, with no "source up".
    SendMouseUpOver(*source, mbLeft, *taker, {}, 40, 50);
    EXPECT_EQ(log,
              (std::vector<std::string>{"down", "start", "source move 14,13", "Taker enter 20,30", "Taker move 20,30",
                                        "Taker move 25,30", "Taker move 40,50", "Taker leave 40,50", "Taker drop 40,50",
                                        "end Taker 40,50"}));
    EXPECT_FALSE(source->Dragging());
}

TEST_F(DragTest, PassingOverControlsAndEndingWhereNothingTakesIt) {
    SendMouseDown(*source, mbLeft, {}, 10, 10);
    SendMouseMoveOver(*source, *taker, {ssLeft}, 5, 5);
    SendMouseMoveOver(*source, *refuser, {ssLeft}, 6, 7);
    // The pointer has not moved since the last question, so the release adds no further move.
    SendMouseUpOver(*source, mbLeft, *refuser, {}, 6, 7);
    // The leave is given in the coordinates of the control being left: the pointer is at 280 + 6 =
    // 286 in the form, and 286 - 150 = 136 in the taker. The end uses the refuser's own 6,7
    // although it took nothing.
    EXPECT_EQ(log,
              (std::vector<std::string>{"down", "start", "Taker enter 5,5", "Taker move 5,5", "Taker leave 136,7",
                                        "Refuser enter 6,7", "Refuser move 6,7", "Refuser leave 6,7", "end none 6,7"}));
}

TEST_F(DragTest, ControlsWithoutDragOverRefuseAndOutsideTheWindowNothingIsAsked) {
    taker->OnDragOver = nullptr;
    SendMouseDown(*source, mbLeft, {}, 10, 10);
    SendMouseMoveOver(*source, *taker, {ssLeft}, 5, 5);
    SendMouseUpOver(*source, mbLeft, *taker, {}, 5, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "start", "end none 5,5"}));

    log.clear();
    taker->SetEnabled(false);  // a disabled control: its parent, the form, is asked
    // The form hears the point in its own coordinates: 5 inside the taker is 150 + 5 = 155.
    form->OnDragOver = [this](TObject&, TObject&, int x, int y, TDragState s, bool& accept) {
        log.push_back(std::string("form ") + StateName(s) + " " + std::to_string(x) + "," + std::to_string(y));
        accept = false;
    };
    SendMouseDown(*source, mbLeft, {}, 10, 10);
    SendMouseMoveOver(*source, *taker, {ssLeft}, 5, 5);
    SendMouseMoveOver(*source, *source, {ssLeft}, 10, 500);  // below the window
    SendMouseUpOver(*source, mbLeft, *source, {}, 10, 500);
    // Leaving the window still gives the form its leave, at the point outside. The release there
    // has no control under it, so the end reports 0,0 and not the pointer.
    EXPECT_EQ(log,
              (std::vector<std::string>{"down", "start", "form enter 155,5", "form move 155,5", "form leave 10,500",
                                        "end none 0,0"}));
}

TEST_F(DragTest, ReleaseBeforeTheThresholdIsAPlainClick) {
    SendMouseDown(*source, mbLeft, {}, 10, 10);
    SendMouseMoveOver(*source, *source, {ssLeft}, 15, 5);  // 5 pixels: not more than the threshold
    SendMouseUpOver(*source, mbLeft, *source, {}, 15, 5);
    // The unstarted drag is closed first, with no target and 0,0, and then the release reaches the
    // source as an ordinary mouse-up.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "start", "source move 15,5", "end none 0,0", "source up"}));
    EXPECT_FALSE(source->Dragging());
}

TEST_F(DragTest, ImmediateDragAndZeroThresholdStartWithoutDistance) {
    immediate = true;
    SendMouseDown(*source, mbLeft, {}, 10, 10);
    // No move has been sent yet: an immediate drag is under way as soon as the press handler
    // returns.
    EXPECT_TRUE(source->Dragging());
    SendMouseMoveOver(*source, *taker, {ssLeft}, 1, 1);
    SendMouseUpOver(*source, mbLeft, *taker, {}, 1, 1);
    EXPECT_EQ(log,
              (std::vector<std::string>{"down", "start", "Taker enter 1,1", "Taker move 1,1", "Taker leave 1,1",
                                        "Taker drop 1,1", "end Taker 1,1"}));
    log.clear();
    immediate = false;
    threshold = 0;
    SendMouseDown(*source, mbLeft, {}, 10, 10);
    // One pixel is more than a threshold of 0, so this move starts the drag and no "source move"
    // is logged.
    SendMouseMoveOver(*source, *source, {ssLeft}, 11, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "start"}));  // started: the move went to the drag
    EXPECT_TRUE(source->Dragging());
    // Ends the drag from code, without a release or a drop; the end reports the last point the
    // pointer reached.
    source->EndDrag(false);
    EXPECT_EQ(log.back(), "end none 11,10");
}

TEST_F(DragTest, EscapeCancelsAndTheTargetHearsItLeave) {
    SendMouseDown(*source, mbLeft, {}, 10, 10);
    SendMouseMoveOver(*source, *taker, {ssLeft}, 20, 20);
    // The key goes to the source, not to the panel under the pointer.
    SendKey(*source, vk::Escape);
    EXPECT_FALSE(source->Dragging());
    SendMouseUpOver(*source, mbLeft, *taker, {}, 20, 20);  // the release after: an ordinary mouse-up
    // The "source up" at the end shows that the cancelled drag no longer holds the mouse; after a
    // real drop that entry is absent.
    EXPECT_EQ(log,
              (std::vector<std::string>{"down", "start", "Taker enter 20,20", "Taker move 20,20", "Taker leave 20,20",
                                        "end none 20,20", "source up"}));
}

// A handler that frees the control under the pointer leaves the drag going.
TEST_F(DragTest, TargetFreedDuringTheDrag) {
    taker->OnDragOver = [this](TObject&, TObject&, int, int, TDragState s, bool& accept) {
        accept = true;
        if (s == dsDragMove) {
            delete taker;
            taker = nullptr;
        }
    };
    SendMouseDown(*source, mbLeft, {}, 10, 10);
    // Given in the refuser's coordinates: 280 - 100 = 180 in the form, which is 30 inside the
    // taker. The move sent right after the enter is what triggers the delete.
    SendMouseMoveOver(*source, *refuser, {ssLeft}, -100, 5);  // over the taker
    EXPECT_EQ(taker, nullptr);
    // The drag must still find its next target: the refuser gets its enter and move from the
    // release alone, then the leave, and the source its end.
    SendMouseUpOver(*source, mbLeft, *refuser, {}, 5, 5);
    EXPECT_EQ(log,
              (std::vector<std::string>{"down", "start", "Refuser enter 5,5", "Refuser move 5,5", "Refuser leave 5,5",
                                        "end none 5,5"}));
}

}  // namespace
}  // namespace qmx
