// The pages' dialog helper on real forms: created when not open, shown
// modally, freeing itself when closed and telling the host; an exception
// while creating, preparing, showing or reading frees the dialog and yields
// false or the unchanged input.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "modes/pages/common/page_dialog.h"
#include "platform/controls/forms.h"
#include "platform/controls/qt_dispatcher.h"
#include "platform/controls/stdctrls.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

// A value dialog: one edit, its own close handler.
class TValueForm : public TForm {
public:
    explicit TValueForm(TComponent* owner) : TForm(owner) {
        Edit = new TEdit(this);
        Edit->SetParent(this);
        OnClose = [this](TObject&, TCloseAction&) { ++OwnCloses; };
    }
    TEdit* Edit;
    int OwnCloses = 0;
};

class PageDialogTest : public ::testing::Test {
protected:
    // The GUI session before the application.
    bool session_ = (test::EnsureGuiSession(), true);
    TApplication app;
    int made = 0, resets = 0;
    bool failMaking = false;
    TPageDialog<TValueForm> dialog{[this]() -> TValueForm* {
                                       if (failMaking) throw std::runtime_error("no window");
                                       ++made;
                                       return new TValueForm(&app);
                                   },
                                   [this] { ++resets; }};
    // The operator's answer to the next modal run.
    void Answer(TModalResult r, const std::string& typed = {}) {
        app.Dispatcher().Post([this, r, typed] {
            if (!typed.empty()) dialog.Form()->Edit->SetText(typed);
            dialog.Form()->SetModalResult(r);
        });
    }
    double AskValue(double input) {
        return dialog.Ask<double>(
            input, [](TValueForm& f, const double& v) { f.Edit->SetText(std::to_string(v)); },
            [](TValueForm& f) { return std::stod(f.Edit->GetText()); });
    }
};

TEST_F(PageDialogTest, AcceptedCancelledAndFreedOnClose) {
    Answer(mrOk, "12.5");
    EXPECT_DOUBLE_EQ(AskValue(3.0), 12.5);
    EXPECT_EQ(resets, 1);
    // It freed itself: the next use builds it afresh from its design.
    app.ProcessMessages();
    EXPECT_FALSE(dialog.Exists());
    Answer(mrCancel, "99");
    EXPECT_DOUBLE_EQ(AskValue(3.0), 3.0);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(resets, 2);
    app.ProcessMessages();
    // Show answers that it was shown, with the modal result.
    TModalResult result = mrNone;
    Answer(mrCancel);
    EXPECT_TRUE(dialog.Show({}, &result));
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(resets, 3);
    app.ProcessMessages();
    EXPECT_EQ(app.Screen().FormCount(), 0);
}

TEST_F(PageDialogTest, AnExceptionFreesTheDialogAndYieldsFalseOrTheInput) {
    // Creating raises.
    failMaking = true;
    EXPECT_FALSE(dialog.Show());
    EXPECT_DOUBLE_EQ(AskValue(7.0), 7.0);
    failMaking = false;
    // Preparing raises: the dialog made is freed.
    EXPECT_FALSE(dialog.Show([](TValueForm&) { throw std::runtime_error("broken"); }));
    EXPECT_FALSE(dialog.Exists());
    EXPECT_EQ(app.Screen().FormCount(), 0);
    EXPECT_DOUBLE_EQ(dialog.Ask<double>(
                         7.0, [](TValueForm&, const double&) { throw std::runtime_error("broken"); },
                         [](TValueForm&) { return 1.0; }),
                     7.0);
    EXPECT_FALSE(dialog.Exists());
    // Reading the accepted answer raises (not a number): the input stays.
    Answer(mrOk, "abc");
    EXPECT_DOUBLE_EQ(AskValue(7.0), 7.0);
    app.ProcessMessages();
    EXPECT_FALSE(dialog.Exists());
    EXPECT_EQ(app.Screen().FormCount(), 0);
}

}  // namespace
}  // namespace qmx
