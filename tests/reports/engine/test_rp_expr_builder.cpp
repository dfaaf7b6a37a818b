// The builder's windows driven with scripted answers: the function page
// inserts a call built from its argument rows, OK strips line breaks and
// Cancel gives nothing, validation shows its message through the dialogs,
// the variable editor keeps a prepared environment's expressions, and the
// settings dialog of a label keeps its size when a size field is not a number.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/forms.h"
#include "platform/controls/qt_dispatcher.h"
#include "reports/engine/rp_expr_builder_model_p.h"
#include "platform/controls/test_input.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/dialogs.h"
#include "platform/rtl/threads.h"
#include "reports/engine/dialogs/rp_expr_builder.h"
#include "reports/engine/dialogs/rp_label_editor_p.h"
#include "reports/engine/rp_environment.h"
#include "reports/engine/rp_functions.h"
#include "reports/engine/rp_text.h"
#include "test_util/gui_test_env.h"

namespace qmx {
namespace {

class BuilderWindows : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureGuiSession();
        app = std::make_unique<TApplication>(&dialogs);
        InstallExpressionFunctions(context);
        InstallGlobalEnvironment(context);
        local = std::make_unique<TRpEvEnvironment>(context);
        local->DefineVariable("PageNumber", "7");
        // A broken script would leave a loop waiting: cancel whatever is open.
        watchdog = std::make_unique<TTimer>(nullptr);
        watchdog->SetInterval(5000);
        watchdog->OnTimer = [this](TObject&) {
            ADD_FAILURE() << "a dialog did not end";
            for (int i = 0; i < app->Screen().FormCount(); ++i) {
                if (auto* b = dynamic_cast<TRpExpressionBuilder*>(app->Screen().Forms(i))) b->CancelFlag = true;
                if (auto* e = dynamic_cast<TRpEnvironmentEditor*>(app->Screen().Forms(i))) e->CloseFlag = true;
                app->Screen().Forms(i)->SetModalResult(mrAbort);
            }
        };
    }
    void TearDown() override {
        watchdog.reset();
        timers.clear();
    }

    // The newest open form of class F.
    template <class F>
    F& Open() {
        for (int i = app->Screen().FormCount() - 1; i >= 0; --i)
            if (auto* f = dynamic_cast<F*>(app->Screen().Forms(i))) return *f;
        throw std::logic_error("no such form open");
    }
    // Runs step once the loop that is waiting handles messages.
    void Then(std::function<void()> step) { app->Dispatcher().Post(std::move(step)); }
    // Runs step once ready() holds (a page comes up after the work already pending).
    // Timer ticks let the waiting loop run between the checks.
    void When(std::function<bool()> ready, std::function<void()> step) {
        auto* timer = timers.emplace_back(std::make_unique<TTimer>(nullptr)).get();
        timer->SetInterval(10);
        timer->OnTimer = [timer, ready, step](TObject&) {
            if (!ready()) return;
            timer->SetEnabled(false);
            step();
        };
    }

    bool Run(std::string& expression, const std::string& heading = {}) {
        return ShowExpressionBuilder(*app, context, heading, expression, nullptr, local.get());
    }

    TScriptedDialogs dialogs;
    std::unique_ptr<TApplication> app;
    TFakeClock clock{1000, 45000.5};
    TRpExprContext context{clock, TFormatSettings::Invariant(), "QMX"};
    std::unique_ptr<TRpEvEnvironment> local;
    std::unique_ptr<TTimer> watchdog;
    std::vector<std::unique_ptr<TTimer>> timers;
};

TEST_F(BuilderWindows, OkStripsLineBreaksAndCancelGivesNothing) {
    std::string expression = "1";
    Then([&] {
        auto& b = Open<TRpExpressionBuilder>();
        EXPECT_EQ(b.Heading->GetCaption(), "Enter 1. value");
        EXPECT_EQ(b.Expression->GetSelText(), "1");  // all of it selected
        b.Expression->Lines().Add("+");
        b.Expression->Lines().Add("2");
        b.OkButton->Click();
    });
    EXPECT_TRUE(Run(expression, "Enter 1. value"));
    EXPECT_EQ(expression, "1+2");

    expression = "SUM(A)";
    Then([&] { Open<TRpExpressionBuilder>().CancelButton->Click(); });
    EXPECT_FALSE(Run(expression));
    EXPECT_EQ(expression, "");

    expression = "SUM(A)";
    Then([&] { Open<TRpExpressionBuilder>().Close(); });
    EXPECT_FALSE(Run(expression));
    EXPECT_EQ(expression, "");
}

TEST_F(BuilderWindows, TheFunctionPageInsertsTheCallFromItsArgumentRows) {
    struct Case {
        std::vector<std::string> args;
        std::string inserted;
    };
    const Case cases[] = {{{"'abc'", "1", "2"}, "COPY('abc',1,2)"}, {{"", "1", "2"}, "COPY(1,2)"}};
    for (const Case& c : cases) {
        std::string expression;
        Then([&] {
            auto& b = Open<TRpExpressionBuilder>();
            b.Expression->Clear();
            Then([&] {
                b.ChooseCategory(3);
                std::vector<std::string> listed;
                for (int i = 0; i < b.Functions->Count(); ++i) listed.push_back(b.Functions->Items().Get(i));
                EXPECT_EQ(listed, (std::vector<std::string>{"SUM", "COUNT", "MAX", "MIN", "AVERAGE"}));
                b.ChooseCategory(4);
                EXPECT_EQ(b.Functions->Count(), 0);
                b.ChooseCategory(0);
                b.ChooseFunction(b.Functions->Items().IndexOf("COPY"));
                EXPECT_EQ(b.FuncName->GetCaption(), "COPY(<X>, <St>,<Len>)");
                b.ContinueButton->Click();
                When([&] { return b.FuncParamsPage->GetVisible(); },
                     [&] {
                         EXPECT_FALSE(b.MainPage->GetEnabled());
                         ASSERT_EQ(b.ParamEdits.size(), 3u);
                         for (size_t i = 0; i < 3; ++i) b.ParamEdits[i]->SetText(c.args[i]);
                         b.EndPage(TRpBuilderResult::Ok);
                     });
            });
            b.FunctionButton->Click();  // waits for the pages
            EXPECT_TRUE(b.MainPage->GetEnabled());
            EXPECT_EQ(b.ParamEdits.size(), 0u);  // the rows went with the page
            b.OkButton->Click();
        });
        EXPECT_TRUE(Run(expression));
        EXPECT_EQ(expression, c.inserted);
    }
}

// A space typed into an argument row is the row's: the builder goes on and
// the call holds it (a space reaching the window itself cancels).
TEST_F(BuilderWindows, ASpaceTypedIntoAnArgumentIsTheArguments) {
    std::string expression;
    bool cancelledByTheSpace = true;
    Then([&] {
        auto& b = Open<TRpExpressionBuilder>();
        b.Expression->Clear();
        Then([&] {
            b.ChooseCategory(0);
            b.ChooseFunction(b.Functions->Items().IndexOf("COPY"));
            b.ContinueButton->Click();
            When([&] { return b.FuncParamsPage->GetVisible(); },
                 [&] {
                     ASSERT_EQ(b.ParamEdits.size(), 3u);
                     TEdit& first = *b.ParamEdits[0];
                     first.SetFocus();
                     test_input::SendKey(first, 'A', {}, 'a');
                     test_input::SendKey(first, vk::Space, {}, ' ');
                     test_input::SendKey(first, 'B', {}, 'b');
                     cancelledByTheSpace = b.CancelFlag;
                     b.ParamEdits[1]->SetText("1");
                     b.ParamEdits[2]->SetText("2");
                     b.EndPage(TRpBuilderResult::Ok);
                 });
        });
        b.FunctionButton->Click();  // waits for the pages
        b.OkButton->Click();
    });
    EXPECT_TRUE(Run(expression));
    EXPECT_FALSE(cancelledByTheSpace);
    EXPECT_EQ(expression, "COPY(a b,1,2)");
}

TEST_F(BuilderWindows, OperatorsInsertAtTheSelectionAndValidateShowsTheError) {
    TRpEvaluator direct(context);
    const std::string compileError = direct.EvaluateOnce("1 + ").Text;
    dialogs.AnswerMessage(mrOk).AnswerMessage(mrOk);
    std::string expression = "1";
    Then([&] {
        auto& b = Open<TRpExpressionBuilder>();
        b.Expression->SetSelStart(1);
        b.Expression->SetSelLength(0);
        b.OperatorButtons[0]->Click();  // "+"
        EXPECT_EQ(b.Expression->GetText(), "1 + ");
        b.ValidateButton->Click();
        b.InsertText("PAGENUMBER");
        b.ValidateButton->Click();
        b.OkButton->Click();
    });
    EXPECT_TRUE(Run(expression));
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(dialogs.Requests()[0].Text, "ERROR: " + compileError);
    EXPECT_EQ(dialogs.Requests()[1].Text, "There are no errors. The result is : 8");
    EXPECT_EQ(expression, "1 + PAGENUMBER");
}

// Return typed into the expression starts a new line there; the builder
// goes on until OK, which takes the lines joined.
TEST_F(BuilderWindows, ReturnInTheExpressionIsALineBreakNotTheEnd) {
    std::string expression = "12";
    Then([&] {
        auto& b = Open<TRpExpressionBuilder>();
        b.Expression->SetFocus();
        b.Expression->SetSelStart(1);
        b.Expression->SetSelLength(0);
        test_input::SendKey(*b.Expression, vk::Return, {}, '\r');
        test_input::ProcessEvents();
        Then([&] {
            auto& b2 = Open<TRpExpressionBuilder>();
            EXPECT_EQ(b2.Result, TRpBuilderResult::None);
            EXPECT_FALSE(b2.CancelFlag);
            EXPECT_EQ(b2.Expression->Lines().Count(), 2);
            b2.OkButton->Click();
        });
    });
    EXPECT_TRUE(Run(expression));
    EXPECT_EQ(expression, "12");
}

// Validating with a local environment compiles its variables, which
// acquire the global environment; the global one keeps only what its own
// first preparing leaves (its variables stay compiled), so repeated
// validations never raise its count.
TEST_F(BuilderWindows, ValidationLeavesTheGlobalEnvironmentsCountAsItFoundIt) {
    auto* global = dynamic_cast<TRpEvEnvironment*>(context.GlobalEnvironment());
    ASSERT_NE(global, nullptr);
    local->DefineVariable("Twice", "PAGENUMBER*2");
    local->DefineVariable("Thrice", "PAGENUMBER*3");
    RpValidationMessage(context, nullptr, nullptr, "1");
    const int settled = global->PrepareCount();
    struct Case {
        TRpEvEnvironment* local;
        const char* text;
        const char* message;
    } cases[] = {{local.get(), "TWICE+1", "There are no errors. The result is : 15"},
                 {local.get(), "1 +", nullptr},
                 {nullptr, "2*3", "There are no errors. The result is : 6"},
                 {local.get(), "THRICE", "There are no errors. The result is : 21"},
                 {local.get(), "THRICE", "There are no errors. The result is : 21"}};
    for (const Case& c : cases) {
        const std::string m = RpValidationMessage(context, c.local, nullptr, c.text);
        if (c.message) EXPECT_EQ(m, c.message) << c.text;
        EXPECT_EQ(global->PrepareCount(), settled) << c.text;
        EXPECT_EQ(local->PrepareCount(), 0) << c.text;
    }
    // Held by a caller around the validation: still the caller's count.
    global->Acquire();
    RpValidationMessage(context, local.get(), nullptr, "TWICE");
    EXPECT_EQ(global->PrepareCount(), settled + 1);
    global->Release();
}

TEST_F(BuilderWindows, TheVariableEditorResetsAPreparedExpressionCell) {
    local->DefineVariable("Twice", "PAGENUMBER*2");
    local->Acquire();
    Then([&] {
        auto& e = Open<TRpEnvironmentEditor>();
        EXPECT_EQ(e.GetCaption(), "User Defined Functions Edtor");
        EXPECT_EQ(e.UDFGrid->GetRowCount(), 3);
        EXPECT_EQ(e.UDFGrid->Cells(0, 2), "TWICE");
        e.UDFGrid->SetCells(1, 2, "0");
        e.TypeCell(1, 2, "0");
        EXPECT_EQ(e.UDFGrid->Cells(1, 2), "PAGENUMBER*2");
        e.DeleteBtn->Click();  // does nothing
        EXPECT_EQ(local->Count(), 2);
        e.GlobalCB->SetChecked(true);
        EXPECT_EQ(e.UDFGrid->Cells(0, 1), "APPSTARTTIME");
        e.VariableOKBtn->Click();
    });
    ShowEnvironmentEditor(*app, context, local.get(), true);
    local->Release();
    EXPECT_EQ(local->Variable(1)->Expression(), "PAGENUMBER*2");
}

TEST_F(BuilderWindows, TheLabelSettingsKeepTheSizeForAFieldThatIsNoNumber) {
    auto* form = new TForm(app.get());
    auto* label = new TRpLabel(form);
    label->SetParent(form);
    label->SetCaption("Total");
    const double width = label->Size().GetWidth();
    Then([&] {
        auto& d = Open<TRpLabelEditorForm>();
        EXPECT_EQ(d.GetCaption(), "Text Settings");
        EXPECT_EQ(d.TextEdit->GetText(), "Total");
        d.TextEdit->SetText("Sum");
        d.WidthEdit->SetText("");
        d.HeightEdit->SetText("x");
        d.OkButton->Click();
    });
    TRpLabelEditor editor(label);
    EXPECT_TRUE(editor.Edit());
    EXPECT_EQ(label->GetCaption(), "Sum");
    EXPECT_DOUBLE_EQ(label->Size().GetWidth(), width);

    Then([&] { Open<TRpLabelEditorForm>().CancelButton->Click(); });
    EXPECT_FALSE(editor.Edit());
    TRpLabelEditor none(nullptr);
    EXPECT_FALSE(none.Edit());
}

}  // namespace
}  // namespace qmx

namespace qmx {
namespace {

// The preview tool bar's glyphs ship as 15 pictures, named in the order of
// their image indexes, that the platform reads.
TEST(PreviewGlyphs, FifteenPicturesInImageIndexOrderLoad) {
    test::EnsureGuiSession();
    const char* const names[] = {"fit",   "zoom100", "width", "first", "previous", "next",   "last", "printsetup",
                                 "print", "load",    "save",  "find",  "goto",     "cancel", "copy"};
    for (int i = 0; i < 15; ++i) {
        char file[64];
        std::snprintf(file, sizeof file, "/data/Preview/%02d_%s.png", i, names[i]);
        TPicture picture;
        ASSERT_NO_THROW(picture.LoadFromFile(std::string(QMX_SOURCE_DIR) + file)) << file;
        EXPECT_EQ(picture.GetWidth(), 24) << file;
        EXPECT_EQ(picture.GetHeight(), 24) << file;
    }
}

}  // namespace
}  // namespace qmx
