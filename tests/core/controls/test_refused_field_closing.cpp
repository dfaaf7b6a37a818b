// A dialog closed while its number field holds a text the field refuses,
// built as the windows build theirs (a refusing field, OK the default button
// taking its value, Cancel answering Esc, the form freeing itself on close)
// and with message boxes that run their own event loop, as real ones do.
// Every way out over every kind of text (test_util/refused_close_cases.h);
// the sanitizer build runs these, so a form used after it was freed fails
// there even where it happens not to crash.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "core/controls/real_spin_edit.h"
#include "platform/controls/forms.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "platform/rtl/dialogs.h"
#include "test_util/gui_test_env.h"
#include "test_util/refused_close_cases.h"

namespace qmx {
namespace {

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

struct TGuiFirstRefusedFieldClosing {
    TGuiFirstRefusedFieldClosing() { test::EnsureGuiSession(); }
};

class RefusedFieldClosingTest : public ::testing::Test, private TGuiFirstRefusedFieldClosing {
protected:
    TScriptedDialogs scripted_;
    test::TNestedLoopDialogs dialogs_{scripted_};
    TApplication app_{&dialogs_};
};

TEST_F(RefusedFieldClosingTest, EveryWayOutOverEveryText) {
    const test::TTypedText texts[] = {{"50", true}, {"0", false}, {"-", false}, {"", false}};
    for (test::TWayOut way : test::kWaysOut) {
        for (const test::TTypedText& t : texts) {
            SCOPED_TRACE(std::string(test::WayName(way)) + " over \"" + t.Typed + "\"");
            dialogs_.Messages.clear();
            double setting = 10;
            auto* dialog = new TFieldDialog(app_, dialogs_, setting);
            const std::weak_ptr<void> alive = dialog->AliveToken();
            test::TWayOutSeen seen;
            test::LeaveDialog<TFieldDialog>(
                app_, way, t.Typed, [](TFieldDialog& f) -> TCustomEdit& { return *f.Field; },
                [](TFieldDialog& f) -> TButton& { return *f.Cancel; }, [](TFieldDialog& f) -> TButton& { return *f.Ok; },
                seen);
            const TModalResult result = dialog->ShowModal();
            // Whole until the event that closed it is over, then freed.
            ASSERT_FALSE(alive.expired());
            app_.ProcessMessages();
            EXPECT_TRUE(alive.expired());
            test::ExpectWayOut(way, t, seen, dialogs_.Messages.size(), setting, 10, 50);
            if (way == test::TWayOut::Esc || way == test::TWayOut::CloseBox || way == test::TWayOut::CancelClick ||
                (way == test::TWayOut::Enter && !t.Taken))
                EXPECT_EQ(result, mrCancel);
            else
                EXPECT_EQ(result, mrOk);
        }
    }
}

// A form released by its own handler, which then opens a message box: the
// box's loop does not free it under the handler; the loop it was asked
// from does.
TEST_F(RefusedFieldClosingTest, ReleasedFormOutlivesALoopNestedInItsOwnCode) {
    auto* form = new TForm(&app_);
    const std::weak_ptr<void> alive = form->AliveToken();
    bool wholeAfterBox = false;
    app_.Dispatcher().Post([&] {
        form->Release();
        dialogs_.MessageBox("Saved.", "", TMsgButtons::OK, TMsgIcon::Information);
        wholeAfterBox = !alive.expired();
    });
    app_.ProcessMessages();
    EXPECT_TRUE(wholeAfterBox);
    for (int i = 0; i < 200 && !alive.expired(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        app_.ProcessMessages();
    }
    EXPECT_TRUE(alive.expired());
}

}  // namespace
}  // namespace qmx
