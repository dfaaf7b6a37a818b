// A dialog closed while its number field holds a text the field refuses,
// built as the windows build theirs (a refusing field, OK the default button
// taking its value, Cancel answering Esc, the form freeing itself on close)
// and with message boxes that run their own event loop, as real ones do.
// Every way out (Esc, Enter, close box, a click on Cancel or OK) over every
// kind of text: nothing is used after it was freed (the sanitizer build runs
// these), Cancel, Esc and the close box drop the text without a message,
// Enter on a refused text says so and leaves the dialog up with the text as
// typed, and the setting changes only on a number the field takes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/controls/real_spin_edit.h"
#include "platform/controls/forms.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/test_input.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"
#include "test_util/nested_loop_dialogs.h"
#include "test_util/when_modal.h"

namespace qmx {
namespace {

enum class TWay { Esc, Enter, CloseBox, CancelClick, OkClick };

const char* Name(TWay w) {
    switch (w) {
        case TWay::Esc: return "Esc";
        case TWay::Enter: return "Enter";
        case TWay::CloseBox: return "close box";
        case TWay::CancelClick: return "Cancel click";
        case TWay::OkClick: return "OK click";
    }
    return "";
}

class TFieldDialog : public TForm {
public:
    TFieldDialog(TApplication& app, IDialogService& dialogs, double& setting) : TForm(&app), setting_(setting) {
        SetBounds(100, 100, 300, 140);
        Field = MakeControl<TRealSpinEdit>(this, this, "Field", 10, 10, 120, 24);
        Field->SetPrecision(1);
        Field->SetMinValue(1);
        Field->SetMaxValue(100);
        Field->SetValue(setting);
        Ok = MakeControl<TButton>(this, this, "Ok", 10, 60, 80, 26);
        Ok->SetDefault(true);
        Ok->OnClick = [this](TObject&) {
            setting_ = Field->GetValue();
            SetModalResult(mrOk);
        };
        Cancel = MakeControl<TButton>(this, this, "Cancel", 100, 60, 80, 26);
        Cancel->Cancel = true;
        Cancel->ModalResult = mrCancel;
        OnClose = [](TObject&, TCloseAction& action) { action = caFree; };
        RefuseOutOfRangeInputs(*this, [](std::string_view key) { return std::string(key); }, dialogs);
    }
    TRealSpinEdit* Field = nullptr;
    TButton* Ok = nullptr;
    TButton* Cancel = nullptr;

private:
    double& setting_;
};

struct TGuiFirst {
    TGuiFirst() { test::EnsureGuiSession(); }
};

class RefusedFieldClosingTest : public ::testing::Test, private TGuiFirst {
protected:
    TScriptedDialogs scripted_;
    test::TNestedLoopDialogs dialogs_{scripted_};
    TApplication app_{&dialogs_};
};

void TypeInto(TRealSpinEdit& field, const std::string& text) {
    // The window becomes active first, so the focus moves as on screen.
    test_input::ProcessEvents();
    field.SetFocus();
    field.SelectAll();
    if (text.empty()) test_input::SendKey(field, vk::Back, {}, '\b');
    for (char c : text) test_input::SendKey(field, c == '-' ? vk::Subtract : static_cast<uint16_t>(c), {}, c);
}

// The press gives the button the focus, as the window system does under the
// operator's mouse (a press sent from here is not the window system's).
void Click(TButton& button) {
    button.SetFocus();
    test_input::SendMouseDown(button, mbLeft, {}, 5, 5);
    test_input::SendMouseUp(button, mbLeft, {}, 5, 5);
}

TEST_F(RefusedFieldClosingTest, EveryWayOutOverEveryText) {
    const struct {
        const char* typed;
        bool taken;  // a number in the field's range
    } texts[] = {{"50", true}, {"0", false}, {"-", false}, {"", false}};
    for (TWay way : {TWay::Esc, TWay::Enter, TWay::CloseBox, TWay::CancelClick, TWay::OkClick}) {
        for (const auto& t : texts) {
            SCOPED_TRACE(std::string(Name(way)) + " over \"" + t.typed + "\"");
            dialogs_.Messages.clear();
            double setting = 10;
            auto* dialog = new TFieldDialog(app_, dialogs_, setting);
            const std::weak_ptr<void> alive = dialog->AliveToken();
            bool stayedUp = false;
            std::string textAfterEnter;
            test::WhenModal<TFieldDialog>(app_, [&](TFieldDialog& f) {
                TypeInto(*f.Field, t.typed);
                switch (way) {
                    case TWay::Esc: test_input::SendKey(*f.Field, vk::Escape, {}, '\x1b'); break;
                    case TWay::Enter: test_input::SendKey(*f.Field, vk::Return, {}, '\r'); break;
                    case TWay::CloseBox: test_input::SendCloseRequest(f); break;
                    case TWay::CancelClick: Click(*f.Cancel); break;
                    case TWay::OkClick: Click(*f.Ok); break;
                }
                if (alive.expired()) return;
                stayedUp = f.Modal() && f.GetModalResult() == mrNone;
                if (!stayedUp) return;
                textAfterEnter = f.Field->GetText();
                // The operator gives up: Esc closes it.
                test_input::SendKey(*f.Field, vk::Escape, {}, '\x1b');
            });
            const TModalResult result = dialog->ShowModal();
            // Whole until the event that closed it is over.
            ASSERT_FALSE(alive.expired());
            app_.ProcessMessages();
            EXPECT_TRUE(alive.expired()) << "freed once closed";

            const bool dropping = way == TWay::Esc || way == TWay::CloseBox || way == TWay::CancelClick;
            if (dropping) {
                EXPECT_EQ(result, mrCancel);
                EXPECT_TRUE(dialogs_.Messages.empty()) << "what was typed is dropped unjudged";
                EXPECT_EQ(setting, 10);
            } else if (t.taken) {
                EXPECT_EQ(result, mrOk);
                EXPECT_TRUE(dialogs_.Messages.empty());
                EXPECT_EQ(setting, 50);
            } else if (way == TWay::Enter) {
                EXPECT_TRUE(stayedUp) << "refused in place";
                EXPECT_EQ(textAfterEnter, t.typed) << "the text as typed";
                EXPECT_EQ(dialogs_.Messages.size(), 1u);
                EXPECT_EQ(result, mrCancel);
                EXPECT_EQ(setting, 10);
            } else {
                // A click on OK takes the focus from the field first: it is
                // refused while the dialog is up, and the setting keeps its
                // value whatever the click does then.
                EXPECT_EQ(dialogs_.Messages.size(), 1u);
                EXPECT_EQ(setting, 10);
            }
        }
    }
}

}  // namespace
}  // namespace qmx
