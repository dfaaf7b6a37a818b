// The interval recorder's window on the main window: the readout page's
// "&Rejestracja" button opens it once, on top and not modal; its timer adds
// rows at the interval into the list; a close with unsaved rows asks, and a
// cancelled save keeps the window with its rows; a new window starts empty.
#include <gtest/gtest.h>

#include "app/main_form.h"
#include "app/qmx_application.h"
#include "core/controls/header_listbox.h"
#include "modes/pages/readout/readout_window.h"
#include "platform/controls/header_control.h"
#include "platform/controls/stdctrls.h"
#include "shell_fixture.h"

namespace qmx::test {
namespace {

class RecorderWindowTest : public QuietShellTest {
protected:
    RecorderWindowTest() : QuietShellTest("qmx_recorder_") {}
};

TEST_F(RecorderWindowTest, OpensOnTopRecordsAndKeepsRowsWhenTheSaveIsCancelled) {
    TMainForm& f = StartWindow();
    ASSERT_NE(f.ReadoutWindow(), nullptr);  // made on its first visit
    TButton* button = dynamic_cast<TButton*>(f.FindComponent("LinioweRejestracjaButton"));
    ASSERT_NE(button, nullptr);
    button->SetEnabled(true);
    button->Click();
    TRejestracjaForm* form = f.RecorderForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetFormStyle(), fsStayOnTop);
    EXPECT_TRUE(form->GetVisible());
    button->Click();
    EXPECT_EQ(f.RecorderForm(), form) << "one window";

    form->StartButtonClick();
    EXPECT_FALSE(form->StartButton->GetEnabled());
    for (int i = 0; i < 30; ++i) {
        clock_.Advance(200);
        form->InterwalTimerTimer();
    }
    EXPECT_EQ(form->ListaPomiarowHeaderListbox->GetItems()->Count(), 5);  // 1 s at 200 ms ticks: each 1.2 s
    EXPECT_TRUE(form->ZapisButton->GetEnabled());

    dialogs_.AnswerMessage(mrYes).AnswerSave(std::nullopt);
    form->Close();
    ASSERT_EQ(f.RecorderForm(), form) << "a cancelled save keeps the window";
    EXPECT_EQ(form->Recorder().Rows().size(), 5u);
    dialogs_.AnswerMessage(mrNo);
    form->Close();
    shell_->App().ProcessMessages();
    EXPECT_EQ(f.RecorderForm(), nullptr);
    EXPECT_TRUE(f.ShowRejestracjaForm());
    ASSERT_NE(f.RecorderForm(), nullptr);
    EXPECT_EQ(f.RecorderForm()->Recorder().Counter(), 1);
    EXPECT_TRUE(f.RecorderForm()->Recorder().Rows().empty());
    EXPECT_TRUE(dialogs_.Failures().empty());
}

// The list's column titles come from the language file like the window's
// other texts: the shell runs in English here.
TEST_F(RecorderWindowTest, ColumnTitlesFollowTheLanguage) {
    TMainForm& f = StartWindow();
    ASSERT_TRUE(f.ShowRejestracjaForm());
    THeaderSections* sections = f.RecorderForm()->ListaPomiarowHeaderListbox->GetSections();
    std::vector<std::string> titles;
    for (int i = 0; i < sections->Count(); ++i) titles.push_back(sections->Items(i)->GetText());
    EXPECT_EQ(titles, (std::vector<std::string>{"No.", "Time", "Reading", "H", "P", "T", "T1", "T2", "T3"}));
}

}  // namespace
}  // namespace qmx::test
