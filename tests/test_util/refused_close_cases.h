// A dialog left while its number field holds a text: the ways out of it
// (Esc, Enter, its close box, a click on Cancel or on its accepting button)
// driven as the operator drives them, with message boxes that run their own
// event loop (TNestedLoopDialogs), and what every dialog with a refusing
// field must answer: nothing used after it was freed; Cancel, Esc and the
// close box drop the text without a message; Enter on a refused text says
// so once and leaves the dialog up with the text as typed; a click on the
// accepting button takes the focus from the field first, which refuses
// while the dialog is up; the setting changes only on a number the field
// takes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/controls/forms.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "test_util/nested_loop_dialogs.h"
#include "test_util/when_modal.h"

namespace qmx::test {

enum class TWayOut { Esc, Enter, CloseBox, CancelClick, AcceptClick };

inline constexpr TWayOut kWaysOut[] = {TWayOut::Esc, TWayOut::Enter, TWayOut::CloseBox, TWayOut::CancelClick,
                                       TWayOut::AcceptClick};

inline const char* WayName(TWayOut w) {
    switch (w) {
        case TWayOut::Esc: return "Esc";
        case TWayOut::Enter: return "Enter";
        case TWayOut::CloseBox: return "close box";
        case TWayOut::CancelClick: return "Cancel click";
        case TWayOut::AcceptClick: return "accepting click";
    }
    return "";
}

// A text typed and whether the field takes it (a number in its range).
struct TTypedText {
    const char* Typed;
    bool Taken;
};

// Types text over the field's text, the field focused as on screen.
inline void TypeOver(TCustomEdit& field, const std::string& text) {
    // The window becomes active first, so the focus moves as on screen.
    test_input::ProcessEvents();
    if (field.CanFocus()) field.SetFocus();
    field.SelectAll();
    if (text.empty()) test_input::SendKey(field, vk::Back, {}, '\b');
    for (char c : text) test_input::SendKey(field, c == '-' ? vk::Subtract : static_cast<uint16_t>(c), {}, c);
}

// The press gives the button the focus, as the window system does under the
// operator's mouse (a press sent from a test is not the window system's).
inline void ClickAsOperator(TButton& button) {
    button.SetFocus();
    test_input::SendMouseDown(button, mbLeft, {}, 5, 5);
    test_input::SendMouseUp(button, mbLeft, {}, 5, 5);
}

struct TWayOutSeen {
    bool FreedTooEarly = false;
    bool StayedUp = false;
    std::string TextLeft;  // the field's text when the dialog stayed up
};

// While dialog F is up: types into its field, leaves by way, and ends a
// dialog that stayed up with Esc (Abort when even that leaves it up).
template <class F>
void LeaveDialog(TApplication& app, TWayOut way, const std::string& typed, std::function<TCustomEdit&(F&)> field,
                 std::function<TButton&(F&)> cancel, std::function<TButton&(F&)> accept, TWayOutSeen& seen,
                 std::function<void(F&)> before = {}) {
    WhenModal<F>(app, [=, &seen](F& f) {
        if (before) before(f);
        const std::weak_ptr<void> alive = f.AliveToken();
        TCustomEdit& edit = field(f);
        TypeOver(edit, typed);
        switch (way) {
            case TWayOut::Esc: test_input::SendKey(edit, vk::Escape, {}, '\x1b'); break;
            case TWayOut::Enter: test_input::SendKey(edit, vk::Return, {}, '\r'); break;
            case TWayOut::CloseBox: test_input::SendCloseRequest(f); break;
            case TWayOut::CancelClick: ClickAsOperator(cancel(f)); break;
            case TWayOut::AcceptClick: ClickAsOperator(accept(f)); break;
        }
        if (alive.expired()) {
            seen.FreedTooEarly = true;
            return;
        }
        seen.StayedUp = f.Modal() && f.GetModalResult() == mrNone;
        if (!seen.StayedUp) return;
        seen.TextLeft = edit.GetText();
        test_input::SendKey(edit, vk::Escape, {}, '\x1b');
        if (!alive.expired() && f.Modal() && f.GetModalResult() == mrNone) f.SetModalResult(mrAbort);
    });
}

// What a dialog with a refusing field answers; messages: the boxes shown.
inline void ExpectWayOut(TWayOut way, const TTypedText& t, const TWayOutSeen& seen, size_t messages, double setting,
                         double before, double typed) {
    EXPECT_FALSE(seen.FreedTooEarly) << "freed while its own code ran";
    const bool dropping = way == TWayOut::Esc || way == TWayOut::CloseBox || way == TWayOut::CancelClick;
    if (dropping) {
        EXPECT_EQ(messages, 0u) << "what was typed is dropped unjudged";
        EXPECT_FALSE(seen.StayedUp);
        EXPECT_DOUBLE_EQ(setting, before);
    } else if (t.Taken) {
        EXPECT_EQ(messages, 0u);
        EXPECT_FALSE(seen.StayedUp);
        EXPECT_DOUBLE_EQ(setting, typed);
    } else if (way == TWayOut::Enter) {
        EXPECT_TRUE(seen.StayedUp) << "refused in place";
        EXPECT_EQ(seen.TextLeft, t.Typed) << "the text as typed";
        EXPECT_EQ(messages, 1u);
        EXPECT_DOUBLE_EQ(setting, before);
    } else {
        EXPECT_EQ(messages, 1u) << "refused as the click takes the focus";
        EXPECT_DOUBLE_EQ(setting, before);
    }
}

}  // namespace qmx::test
